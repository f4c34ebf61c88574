#include "link/qt_robot_link_ui.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "common/motion_box.h"
#include "common/motion_strings.h"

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

}  // namespace

QString StringWithNumber(unsigned id, int number) {
  QString text = LoadString(id);
  text.replace(QStringLiteral("%d"), QString::number(number));
  return text;
}

QtRobotLinkUi::QtRobotLinkUi(QWidget* mainWindow) : mainWindow_(mainWindow) {}

QtRobotLinkUi::~QtRobotLinkUi() { CloseWait(); }

void QtRobotLinkUi::ShowStringBox(unsigned id, int number) {
  ShowBox(QString::fromLatin1(kAppTitle), StringWithNumber(id, number));
}

void QtRobotLinkUi::ShowWorkerError(const QString& text) {
  // Queued to the GUI thread; the worker goes on (or ends) without waiting.
  QMetaObject::invokeMethod(this, [text] { ShowBox(QStringLiteral("Error"), text); }, Qt::QueuedConnection);
}

void QtRobotLinkUi::ShowWait(unsigned id, int number) {
  CloseWait();
  auto* dialog = new QDialog(mainWindow_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(DialogText(id == kSendFrameToPc ? 153 : 145, 0, QString()));
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(dialog);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  if (id == kSendFrameToPc) {
    // COfWait: its text and a Cancel that only clears the transfer flag.
    dialog->setObjectName(QStringLiteral("153"));
    label->setObjectName(QStringLiteral("1475"));
    label->setText(StringWithNumber(id, number));
    auto* cancel = new QPushButton(DialogText(153, 1476, QStringLiteral("Cancel")), dialog);
    cancel->setObjectName(QStringLiteral("1476"));
    connect(cancel, &QPushButton::clicked, this, [this] {
      if (onCancelTransfer) onCancelTransfer();
    });
    layout->addWidget(cancel);
  } else {
    dialog->setObjectName(QStringLiteral("145"));
    label->setObjectName(QStringLiteral("1268"));
    label->setText(StringWithNumber(id, number));
  }
  dialog->setModal(false);
  dialog->show();
  wait_ = dialog;
}

void QtRobotLinkUi::CloseWait() {
  if (wait_) wait_->close();
  wait_ = nullptr;
}

void QtRobotLinkUi::ShowModuleVersion(int module, const QString& text) {
  if (onModuleVersion) onModuleVersion(module, text);
}

void QtRobotLinkUi::PostConnected() {
  if (onConnected) QMetaObject::invokeMethod(this, [this] { onConnected(); }, Qt::QueuedConnection);
}

void QtRobotLinkUi::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtRobotLinkUi::DebuggerOutput(const QString& text) { std::fputs(text.toUtf8().constData(), stderr); }

}  // namespace motion
