#include "common/scoped_wait.h"

#include <QCoreApplication>
#include <QDialog>

#include "common/motion_strings.h"
#include "platform_qt/box_owner.h"
#include "platform_qt/wait_box.h"

namespace motion {

QDialog* NewWaitBox(unsigned dialogId, const char* labelId, const QString& text, QWidget* fallback) {
  QDialog* dialog = plat::qt::NewWaitBox(DialogText(dialogId, 0, QString()), QString::fromLatin1(labelId), text, fallback);
  dialog->setObjectName(QString::number(dialogId));
  return dialog;
}

QString PleaseWait() { return DialogText(ScopedWait::kDialogId, QStringLiteral("Please Wait......")); }

void ShowWaitBox(QDialog* box) {
  // Only the box takes input while its command runs: a click elsewhere could
  // start a robot request inside the one under way.
  box->setWindowModality(Qt::ApplicationModal);
  // Painted before the command blocks the thread.
  plat::qt::ShowWaitBox(box);
}

ScopedWait::ScopedWait(const QString& text, QWidget* fallback)
    : dialog_(NewWaitBox(kDialogId, "1268", text, fallback)) {
  ShowWaitBox(dialog_);
}

ScopedWait::~ScopedWait() { Close(); }

void ScopedWait::SetText(const QString& text) {
  if (!dialog_) return;
  plat::qt::SetWaitText(dialog_, text);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CountingWait::Show() {
  if (!wait_) wait_.emplace(PleaseWait(), fallback_);
}

void CountingWait::Count(int item, int items) {
  if (item % kStep != 0) return;
  const QString text = LoadString(textId_).arg(item + 1).arg(items);
  if (wait_) wait_->SetText(text);
  else wait_.emplace(text, fallback_);
}

void ScopedWait::Close() {
  if (dialog_) dialog_->close();
  dialog_ = nullptr;
}

}  // namespace motion
