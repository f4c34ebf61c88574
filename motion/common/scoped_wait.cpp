#include "common/scoped_wait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "common/motion_strings.h"
#include "platform_qt/box_owner.h"

namespace motion {

ScopedWait::ScopedWait(const QString& text, QWidget* fallback)
    : dialog_(new QDialog(plat::qt::BoxOwner(fallback))) {
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  dialog_->setObjectName(QString::number(kDialogId));
  dialog_->setWindowTitle(DialogText(kDialogId, 0, QString()));
  auto* layout = new QVBoxLayout(dialog_);
  auto* label = new QLabel(text, dialog_);
  label->setObjectName(QStringLiteral("1268"));
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  // Only the box takes input while its command runs: a click elsewhere could
  // start a robot request inside the command's own.
  dialog_->setWindowModality(Qt::ApplicationModal);
  // Painted before the command blocks the thread.
  plat::qt::ShowWaitBox(dialog_);
}

ScopedWait::~ScopedWait() { Close(); }

void ScopedWait::SetText(const QString& text) {
  if (!dialog_) return;
  if (auto* label = dialog_->findChild<QLabel*>(QStringLiteral("1268"))) label->setText(text);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ScopedWait::Close() {
  if (dialog_) dialog_->close();
  dialog_ = nullptr;
}

}  // namespace motion
