#include "link/qt_robot_link_ui.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <cstdio>

#include "common/motion_box.h"
#include "common/scoped_wait.h"
#include "common/motion_strings.h"
#include "platform_qt/box_owner.h"

namespace motion {
namespace {

constexpr unsigned kSendFrameToPc = 112;

void ShowBox(const QString& caption, const QString& text) {
  plat::qt::MessageBoxRequest r;
  r.caption = caption;
  r.text = text;
  r.icon = plat::qt::BoxIcon::Error;
  r.beep = plat::qt::Beep::Error;
  plat::qt::CurrentPrompts().ShowMessageBox(r);
}

// Counts a stretch of event handling for a request's windows.
class Handling {
 public:
  explicit Handling(int& depth) : depth_(depth) { ++depth_; }
  ~Handling() { --depth_; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  int& depth_;
};

}  // namespace

QString StringWithNumber(unsigned id, int number) {
  QString text = LoadString(id);
  text.replace(QStringLiteral("%d"), QString::number(number));
  return text;
}

QtRobotLinkUi::QtRobotLinkUi(QWidget* mainWindow) : mainWindow_(mainWindow) {}

QtRobotLinkUi::~QtRobotLinkUi() {
  held_ = false;
  CloseWait();
}

void QtRobotLinkUi::ShowStringBox(unsigned id, int number) {
  const Handling handling(handling_);
  ShowBox(QString::fromLatin1(kAppTitle), StringWithNumber(id, number));
}

void QtRobotLinkUi::ShowWorkerError(const QString& text) {
  // Queued to the GUI thread; the worker goes on (or ends) without waiting.
  QMetaObject::invokeMethod(this, [text] { ShowBox(LoadString(ids::kLinkErrorCaption), text); }, Qt::QueuedConnection);
}

void QtRobotLinkUi::ShowWait(unsigned id, int number) {
  if (wait_ && waitId_ == id) {
    // The same request again (the next frame of a run): the box stays, its text follows.
    if (auto* label = wait_->findChild<QLabel*>(QString::fromLatin1(id == kSendFrameToPc ? "1475" : "1268")))
      label->setText(StringWithNumber(id, number));
    return;
  }
  if (wait_) wait_->close();
  wait_ = nullptr;
  // Under a modal dialog (frame match) only its own children take input: the
  // box belongs to it then, so that its Cancel can be pressed.
  const bool transfer = id == kSendFrameToPc;
  QDialog* dialog =
      NewWaitBox(transfer ? 153 : ScopedWait::kDialogId, transfer ? "1475" : "1268", StringWithNumber(id, number), mainWindow_);
  if (transfer) {
    // COfWait: its text and a Cancel that only clears the transfer flag.
    auto* cancel = new QPushButton(DialogText(153, 1476, QStringLiteral("Cancel")), dialog);
    cancel->setObjectName(QStringLiteral("1476"));
    connect(cancel, &QPushButton::clicked, this, [this] {
      if (onCancelTransfer) onCancelTransfer();
    });
    dialog->layout()->addWidget(cancel);
  }
  wait_ = dialog;
  waitId_ = id;
  const Handling handling(handling_);
  ShowWaitBox(dialog);
}

void QtRobotLinkUi::CloseWait() {
  if (held_) return;
  if (wait_) wait_->close();
  wait_ = nullptr;
  QueueConnected();
}

void QtRobotLinkUi::HoldWait(bool hold) { held_ = hold; }

void QtRobotLinkUi::ShowModuleVersion(int module, const QString& text) {
  if (onModuleVersion) onModuleVersion(module, text);
}

void QtRobotLinkUi::PostConnected() {
  if (!onConnected) return;
  connectPending_ = true;
  QueueConnected();
}

void QtRobotLinkUi::QueueConnected() {
  if (!connectPending_ || connectQueued_) return;
  connectQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        connectQueued_ = false;
        // Handled in a request's reply wait or under its box, the page's own
        // requests would run inside that request and take its reply: the
        // message waits until the request has ended.
        if (!connectPending_ || pumping_ > 0 || wait_) return;
        connectPending_ = false;
        if (onConnected) onConnected();
      },
      Qt::QueuedConnection);
}

void QtRobotLinkUi::PumpEvents() {
  ++pumping_;
  {
    const Handling handling(handling_);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  --pumping_;
  QueueConnected();
}

void QtRobotLinkUi::DebuggerOutput(const QString& text) { std::fputs(text.toUtf8().constData(), stderr); }

}  // namespace motion
