/*
 * Implements the library manager's prompts with QMessageBox and QFileDialog, both parented to the
 * widget given at construction.
 */
#include "quiver_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace quiver {

namespace {
const char* const kCaption = "Quiver32";
}

void QtQuiverPrompts::Message(const QString& text) {
  QMessageBox::warning(parent_, kCaption, text, QMessageBox::Ok);
}

QString QtQuiverPrompts::OpenLibrary(const QString& folder) {
  QFileDialog dialog(parent_, QStringLiteral("Open Library File"), folder, QStringLiteral("Library files Data (*.lib)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("lib"));
  dialog.selectFile(QStringLiteral("*.lib"));
  for (;;) {
    // Cancel, or an accept with no file, ends the loop with an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().front();
    // An existing path is returned without asking. A No to the create question reopens the same
    // dialog, with its folder and filter kept, until the user picks an existing file, agrees to
    // create one, or cancels.
    if (QFileInfo::exists(path)) return path;
    const auto answer = QMessageBox::question(parent_, QStringLiteral("Open Library File"),
                                              QStringLiteral("%1\nThis file does not exist.\nCreate the file?").arg(path));
    if (answer == QMessageBox::Yes) return path;
  }
}

}  // namespace quiver
