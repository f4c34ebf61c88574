#include "ide_link_host.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>

#include "common/prompts.h"
#include "common/string_table.h"

namespace studio::build {

namespace {
// Pane 1 of the status bar: the blank pane after the message area.
constexpr char kProgressPane[] = "59143";
// A download holds the GUI thread; its bar is painted no more often than the eye follows.
constexpr std::chrono::milliseconds kProgressPaintInterval{20};
}  // namespace

QString UsbStatusString(usb::UsbStatusWord status) {
  if (auto text = FindString(status)) return *text;
  if (auto text = usb::StatusText(status)) return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
  return QString();
}

IdeLinkHost::IdeLinkHost(QStatusBar* statusBar, QObject* parent) : QObject(parent), statusBar_(statusBar) {}

IdeLinkHost::~IdeLinkHost() { ProgressRemove(); }

QString IdeLinkHost::MessageText(usb::LinkMessage message, usb::UsbStatusWord status) {
  switch (message) {
    case usb::LinkMessage::ReadFailed: return LoadString(4098);
    case usb::LinkMessage::TimeOut: return LoadString(4097);
    case usb::LinkMessage::UnknownReply: return LoadString(4104);
    case usb::LinkMessage::Refusal: return UsbStatusString(status);
  }
  return QString();
}

void IdeLinkHost::ShowLinkMessage(usb::LinkMessage message, usb::UsbStatusWord status) {
  const QString text = MessageText(message, status);
  if (QThread::currentThread() == thread()) {
    ShowOnGuiThread(text);
  } else {
    // The worker never waits for the user: the box comes up on the GUI thread.
    QMetaObject::invokeMethod(this, [this, text] { ShowOnGuiThread(text); }, Qt::QueuedConnection);
  }
}

void IdeLinkHost::ShowOnGuiThread(const QString& text) {
  MessageBoxRequest r;
  r.caption = LoadString(ids::kAppName);
  r.text = text;
  r.icon = BoxIcon::Warning;
  r.beep = Beep::Warning;
  CurrentPrompts().ShowMessageBox(r);
}

void IdeLinkHost::ProgressStart(int total) {
  if (QThread::currentThread() != thread() || !statusBar_) return;
  if (!bar_) {
    auto* pane = statusBar_->findChild<QLabel*>(QString::fromLatin1(kProgressPane));
    bar_ = new QProgressBar(pane ? static_cast<QWidget*>(pane) : statusBar_.data());
    bar_->setObjectName(QStringLiteral("DownloadProgress"));
    bar_->setTextVisible(false);
    if (pane) {
      if (!pane->layout()) {
        auto* layout = new QHBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
      }
      pane->layout()->addWidget(bar_);
    } else {
      statusBar_->addPermanentWidget(bar_);
    }
  }
  bar_->setRange(0, total);
  bar_->setValue(0);
  bar_->show();
}

void IdeLinkHost::ProgressPosition(int position) {
  if (QThread::currentThread() != thread() || !bar_) return;
  bar_->setValue(std::min(position, bar_->maximum()));
  // The download holds the GUI thread: paint now, not when the event loop comes back.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPaint_ < kProgressPaintInterval) return;
  lastPaint_ = now;
  bar_->repaint();
}

void IdeLinkHost::ProgressRemove() {
  if (bar_) delete bar_.data();
}

}  // namespace studio::build
