#include "frame/file_drops.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace studio {

FileDrops::FileDrops(QWidget& frame, std::function<void(const QStringList&)> open)
    : QObject(&frame), frame_(frame), open_(std::move(open)) {
  qApp->installEventFilter(this);
}

FileDrops::~FileDrops() { qApp->removeEventFilter(this); }

QStringList FileDrops::LocalFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

// The frame itself, or a widget of one of its windows other than a dialog
// (a floating pane's parent is the frame too).
bool FileDrops::OnFrame(const QWidget* widget) const {
  if (qobject_cast<const QDialog*>(widget->window())) return false;
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == &frame_) return true;
  return false;
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  auto* drop = static_cast<QDropEvent*>(event);
  if (!widget || !OnFrame(widget)) return false;
  const QStringList paths = LocalFiles(drop->mimeData());
  if (paths.isEmpty()) return false;  // text dragged within the editor, and the like
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  // Opened once the drop is over: a question the opening asks does not hold up the dragging program.
  if (type == QEvent::Drop) QTimer::singleShot(0, this, [this, paths] { open_(paths); });
  return true;
}

}  // namespace studio
