/*
 * Routes every IDE dialog through one Prompts object. CurrentPrompts returns the installed object,
 * or else a built-in QtStudioPrompts that forwards boxes, file, folder and font choices to the
 * shared Qt prompts. The Prompts base methods run the IDE's own or Qt's dialogs through
 * plat::qt::ExecOnHeap. Each reads the answer in a callback into a local, which the method then
 * returns. InstallPrompts swaps the installed object under a mutex and also hands it to the shared
 * code, so both answer alike.
 */
#include "common/prompts.h"

#include "dialogs/font_sel_dialog.h"
#include "dialogs/print_setup_dlg.h"
#include "dialogs/small_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>
#include <mutex>

namespace studio {
namespace {

// The IDE's prompts when no test installed its own: the shared Qt dialogs for
// boxes, files, folders and fonts, and the IDE's dialogs for the rest.
class QtStudioPrompts : public Prompts {
 public:
  Button ShowMessageBox(const MessageBoxRequest& request) override {
    // Each call builds a fresh plat::qt::QtDialogPrompts and forwards to it, so nothing is kept
    // between calls.
    return plat::qt::QtDialogPrompts().ShowMessageBox(request);
  }
  QString OpenFileName(const QString& caption, const QString& filter) override {
    return plat::qt::QtDialogPrompts().OpenFileName(caption, filter);
  }
  QString OpenOrCreateFileName(const QString& caption, const QString& filter, const QString& folder,
                               const QString& defaultSuffix, const QString& name) override {
    return plat::qt::QtDialogPrompts().OpenOrCreateFileName(caption, filter, folder, defaultSuffix, name);
  }
  FolderChoice BrowseFolder(const QString& title, const QString& initialFolder) override {
    return plat::qt::QtDialogPrompts().BrowseFolder(title, initialFolder);
  }
  std::optional<QFont> ChooseFont(const QString& caption, const QFont& initial, bool fixedPitchOnly) override {
    if (!fixedPitchOnly) return plat::qt::QtDialogPrompts().ChooseFont(caption, initial, fixedPitchOnly);
    // Only faces that exist and are fixed pitch: the common font dialog would offer them all.
    std::optional<QFont> chosen;
    // `chosen` stays empty unless the dialog is accepted, and the caller reads empty as cancelled.
    plat::qt::ExecOnHeap(new CFixedFontDlg(caption, initial, QApplication::activeWindow()),
                         [&chosen](CFixedFontDlg& d, int result) {
                           if (result == QDialog::Accepted) chosen = d.SelectedFont();
                         });
    return chosen;
  }
};

// Guards Installed() between CurrentPrompts and InstallPrompts.
std::mutex gLock;
std::shared_ptr<Prompts>& Installed() {
  // Empty until a test installs prompts. As a function-local static it lasts for the whole run.
  static std::shared_ptr<Prompts> prompts;
  return prompts;
}

}  // namespace

namespace {
// The first file chosen in a file dialog made on the heap, empty when none.
QString ChosenFile(QFileDialog* dialog) {
  QString chosen;
  plat::qt::ExecOnHeap(dialog, [&chosen](QFileDialog& d, int result) {
    // Only the first selected file is kept, even when the dialog reports more than one.
    if (result == QDialog::Accepted && !d.selectedFiles().isEmpty()) chosen = d.selectedFiles().first();
  });
  return chosen;
}
}  // namespace

// Every dialog here is made on the heap: its owner may go away while it runs.
QString Prompts::SaveFileName(const QString& caption, const QString& proposedPath, const QString& filter) {
  auto* dialog = new QFileDialog(QApplication::activeWindow(), caption, QString(), filter);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(QStringLiteral("brb"));
  // The starting folder is left empty and proposedPath is offered through selectFile.
  dialog->selectFile(proposedPath);
  return ChosenFile(dialog);
}

QString Prompts::AskFileName(const FileDialogRequest& request) {
  auto* dialog = new QFileDialog(QApplication::activeWindow(), request.caption, request.folder, request.filter);
  dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setDefaultSuffix(request.defaultSuffix);
  if (!request.fileName.isEmpty()) {
    // A name containing '*' becomes the name filter and replaces request.filter, so "*.set" lists
    // only those files. Any other name is proposed as the selection.
    if (request.fileName.contains(u'*')) dialog->setNameFilter(request.fileName);
    else dialog->selectFile(request.fileName);
  }
  return ChosenFile(dialog);
}

int Prompts::AskReload(const QString& path) {
  // The callback overwrites this with the dialog's Result() whatever the exit code. NoToAll
  // remains the answer only if the callback is not run.
  int answer = static_cast<int>(ReloadChoice::NoToAll);
  plat::qt::ExecOnHeap(new CReloadConfirmDlg(path, QApplication::activeWindow()),
                       [&answer](CReloadConfirmDlg& d, int) { answer = static_cast<int>(d.Result()); });
  return answer;
}

int Prompts::AskGoToLine(int lineCount) {
  int line = 0;
  plat::qt::ExecOnHeap(new CGoToDlg(lineCount, QApplication::activeWindow()), [&line](CGoToDlg& d, int result) {
    // A line is read only on Accept. Cancel leaves 0, the value that means cancelled.
    if (result == QDialog::Accepted) line = d.Line();
  });
  return line;
}

bool Prompts::ChoosePrinter(QPrinter& printer) {
  // The empty callback reads nothing; the answer is the code that ExecOnHeap returns, compared
  // with Accepted.
  return plat::qt::ExecOnHeap(new QPrintDialog(&printer, QApplication::activeWindow()), [](QPrintDialog&, int) {}) ==
         QDialog::Accepted;
}

bool Prompts::PrinterSetup(QPrinter& printer) {
  return plat::qt::ExecOnHeap(new CPrintSetupDlg(printer, QApplication::activeWindow()),
                              [](CPrintSetupDlg&, int) {}) == QDialog::Accepted;
}

bool Prompts::PageSetup(QPrinter& printer) {
  QPageSetupDialog dialog(&printer, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

void Prompts::RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
  auto* dialog = new QPrintPreviewDialog(&printer, QApplication::activeWindow());
  // Each paintRequested passes the preview's own printer, which is handed on to `paint` by
  // reference.
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) { paint(*p); });
  plat::qt::ExecOnHeap(dialog, [](QPrintPreviewDialog&, int) {});
}

void Prompts::OpenLink(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

void Prompts::Beep() { QApplication::beep(); }

Prompts& CurrentPrompts() {
  static QtStudioPrompts qtPrompts;
  std::lock_guard<std::mutex> lock(gLock);
  // An installed object wins; otherwise the built-in Qt prompts answer.
  if (auto& p = Installed()) return *p;
  return qtPrompts;
}

std::shared_ptr<Prompts> InstallPrompts(std::shared_ptr<Prompts> prompts) {
  // Shared code inside the IDE (the board link's boxes, say) asks the shared
  // prompts: they answer through the same object.
  plat::qt::InstallPrompts(prompts);
  // The swap happens under the lock. The old object is returned so a test can put it back
  // afterwards, and nullptr makes CurrentPrompts fall back to the Qt prompts.
  std::lock_guard<std::mutex> lock(gLock);
  auto previous = Installed();
  Installed() = std::move(prompts);
  return previous;
}

}  // namespace studio
