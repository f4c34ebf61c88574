#include "common/prompts.h"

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
    return plat::qt::QtDialogPrompts().ShowMessageBox(request);
  }
  QString OpenFileName(const QString& caption, const QString& filter) override {
    return plat::qt::QtDialogPrompts().OpenFileName(caption, filter);
  }
  QString OpenOrCreateFileName(const QString& caption, const QString& filter, const QString& folder,
                               const QString& defaultSuffix) override {
    return plat::qt::QtDialogPrompts().OpenOrCreateFileName(caption, filter, folder, defaultSuffix);
  }
  FolderChoice BrowseFolder(const QString& title, const QString& initialFolder) override {
    return plat::qt::QtDialogPrompts().BrowseFolder(title, initialFolder);
  }
  std::optional<QFont> ChooseFont(const QString& caption, const QFont& initial, bool fixedPitchOnly) override {
    return plat::qt::QtDialogPrompts().ChooseFont(caption, initial, fixedPitchOnly);
  }
};

std::mutex gLock;
std::shared_ptr<Prompts>& Installed() {
  static std::shared_ptr<Prompts> prompts;
  return prompts;
}

}  // namespace

QString Prompts::SaveFileName(const QString& caption, const QString& proposedPath, const QString& filter) {
  QFileDialog dialog(QApplication::activeWindow(), caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("brb"));
  dialog.selectFile(proposedPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString Prompts::AskFileName(const FileDialogRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), request.caption, request.folder, request.filter);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.fileName.isEmpty()) {
    if (request.fileName.contains(u'*')) dialog.setNameFilter(request.fileName);
    else dialog.selectFile(request.fileName);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

int Prompts::AskReload(const QString& path) {
  CReloadConfirmDlg dialog(path, QApplication::activeWindow());
  dialog.exec();
  return static_cast<int>(dialog.Result());
}

int Prompts::AskGoToLine(int lineCount) {
  CGoToDlg dialog(lineCount, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted ? dialog.Line() : 0;
}

bool Prompts::ChoosePrinter(QPrinter& printer) {
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool Prompts::PrinterSetup(QPrinter& printer) {
  // The print dialog without the page range: it chooses the printer and its settings only.
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setWindowTitle(QStringLiteral("Print Setup"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

bool Prompts::PageSetup(QPrinter& printer) {
  QPageSetupDialog dialog(&printer, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

void Prompts::RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
  QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) { paint(*p); });
  dialog.exec();
}

void Prompts::OpenLink(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

void Prompts::Beep() { QApplication::beep(); }

Prompts& CurrentPrompts() {
  static QtStudioPrompts qtPrompts;
  std::lock_guard<std::mutex> lock(gLock);
  if (auto& p = Installed()) return *p;
  return qtPrompts;
}

std::shared_ptr<Prompts> InstallPrompts(std::shared_ptr<Prompts> prompts) {
  // Shared code inside the IDE (the board link's boxes, say) asks the shared
  // prompts: they answer through the same object.
  plat::qt::InstallPrompts(prompts);
  std::lock_guard<std::mutex> lock(gLock);
  auto previous = Installed();
  Installed() = std::move(prompts);
  return previous;
}

}  // namespace studio
