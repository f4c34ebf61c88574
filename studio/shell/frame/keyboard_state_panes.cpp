#include "frame/keyboard_state_panes.h"

#include <QEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include "common/string_table.h"

namespace studio {

namespace {
constexpr unsigned kPaneIds[3] = {59137, 59138, 59139};
}  // namespace

KeyboardStatePanes::KeyboardStatePanes(QStatusBar* bar, Reader reader) : QObject(bar), reader_(std::move(reader)) {
  for (int i = 0; i < 3; ++i) {
    panes_[i] = bar->findChild<QLabel*>(QString::number(kPaneIds[i]));
    // Room for the text whether it shows or not, so the bar does not shift.
    if (panes_[i]) panes_[i]->setMinimumWidth(panes_[i]->fontMetrics().horizontalAdvance(LoadString(kPaneIds[i])) + 8);
  }
  QCoreApplication::instance()->installEventFilter(this);
  Refresh();
}

void KeyboardStatePanes::Refresh() {
  refreshQueued_ = false;
  const std::optional<LockKeys> keys = reader_ ? reader_() : std::nullopt;
  const bool on[3] = {keys && keys->caps, keys && keys->num, keys && keys->scroll};
  for (int i = 0; i < 3; ++i)
    if (panes_[i]) panes_[i]->setText(on[i] ? LoadString(kPaneIds[i]) : QString());
}

bool KeyboardStatePanes::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationStateChange:
    case QEvent::WindowActivate:
      // The server has the new state once the key event is through: read it after.
      if (!refreshQueued_) {
        refreshQueued_ = true;
        QMetaObject::invokeMethod(this, &KeyboardStatePanes::Refresh, Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace studio
