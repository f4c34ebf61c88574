#include "platform_qt/wait_box.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "platform_qt/box_owner.h"

namespace plat::qt {

QDialog* NewWaitBox(const QString& title, const QString& labelName, const QString& text, QWidget* fallback) {
  auto* dialog = new QDialog(BoxOwner(fallback));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(text, dialog);
  label->setObjectName(labelName);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  // Wide enough for its title beside the window manager's buttons, which a narrow box would cut.
  dialog->setMinimumWidth(3 * dialog->fontMetrics().horizontalAdvance(title));
  return dialog;
}

void SetWaitText(QDialog* box, const QString& text) {
  if (!box) return;
  auto* label = box->findChild<QLabel*>();
  if (!label) return;
  label->setText(text);
  box->adjustSize();  // a longer text is shown whole
  box->repaint();
}

}  // namespace plat::qt
