/*
 * Shows the editor's prompts as modal Qt dialogs parented to the widget given at construction.
 * Each method runs its dialog with exec, so the caller waits for the answer, then turns the
 * outcome into the EditorPrompts return value.
 */
#include "qt_editor_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace editor {

PromptAnswer QtEditorPrompts::ShowMessage(const QString& caption, const QString& text, PromptButtons buttons,
                                          PromptIcon icon) {
  QMessageBox box(parent_);
  // An empty caption falls back to the application's name.
  box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
  box.setText(text);
  switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
  }
  QAbstractButton* yes = nullptr;
  QAbstractButton* no = nullptr;
  switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::YesNo:
      // Yes and No are added as buttons of their own; Yes is the default, and Escape counts as No.
      yes = box.addButton(QObject::tr("&Yes"), QMessageBox::YesRole);
      no = box.addButton(QObject::tr("&No"), QMessageBox::NoRole);
      box.setDefaultButton(qobject_cast<QPushButton*>(yes));
      box.setEscapeButton(no);
      break;
    case PromptButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  const int result = box.exec();
  // With added buttons, exec returns no standard button code, so the answer comes from the clicked
  // button; anything but Yes gives No.
  if (buttons == PromptButtons::YesNo) return box.clickedButton() == yes ? PromptAnswer::Yes : PromptAnswer::No;
  switch (result) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    // Ok, and any code not listed above, answers Ok.
    default: return PromptAnswer::Ok;
  }
}

void QtEditorPrompts::Beep() { QApplication::beep(); }

// Only .brb files are listed, and a name typed without a suffix gets .brb; a cancel, or no
// selected file, gives an empty string.
QString QtEditorPrompts::AskSaveFileName(const QString& proposedPath) {
  QFileDialog dialog(parent_, QObject::tr("Save As"), QString(), QObject::tr("BrisBasic Files (*.brb)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("brb"));
  dialog.selectFile(proposedPath);
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                 : QString();
}

int QtEditorPrompts::AskGoToLine(int lineCount) {
  bool ok = false;
  const int line = QInputDialog::getInt(parent_, QObject::tr("Go To Line"),
                                        QObject::tr("Total Line : %1\nGoto Line :").arg(lineCount), 1, 1,
                                        std::max(lineCount, 1), 1, &ok);
  return ok ? line : 0;
}

bool QtEditorPrompts::ChoosePrinter(QPrinter& printer) {
  QPrintDialog dialog(&printer, parent_);
  return dialog.exec() == QDialog::Accepted;
}

void QtEditorPrompts::OpenLink(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

// The preview asks for its pages through paintRequested, and paint draws them on that printer;
// holding paint by reference is enough because exec blocks until the dialog closes.
void QtEditorPrompts::RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
  QPrintPreviewDialog dialog(&printer, parent_);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) { paint(*p); });
  dialog.exec();
}

}  // namespace editor
