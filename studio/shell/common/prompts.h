// The IDE's message boxes and dialogs go through one Prompts object, so that
// tests can answer them and read back the exact texts. It extends the Qt
// programs' shared prompts (platform_qt/prompts.h) with the IDE's own dialogs.
#pragma once
#include "platform_qt/prompts.h"

#include <functional>
#include <memory>

class QPrinter;

namespace studio {

using plat::qt::Beep;
using plat::qt::BoxButtons;
using plat::qt::BoxIcon;
using plat::qt::Button;
using plat::qt::FolderChoice;
using plat::qt::MessageBoxRequest;

// An Open or Save dialog with the settings the caller gives it.
struct FileDialogRequest {
  bool save = false;
  QString caption;        // empty: the dialog's own
  QString folder;         // where it starts; empty: the current folder
  QString fileName;       // the proposed name (a pattern such as "*.set" lists only those files)
  QString filter;         // Qt form, "Name (*.ext);;..."; empty: none
  QString defaultSuffix;  // added to a chosen name that has no extension
};

class Prompts : public plat::qt::Prompts {
 public:
  // The file dialog of a request (Save asks before replacing a file); empty when cancelled.
  virtual QString AskFileName(const FileDialogRequest& request);
  // The Save As dialog, offering `proposedPath`; empty when cancelled. The
  // Qt dialog unless overridden.
  virtual QString SaveFileName(const QString& caption, const QString& proposedPath, const QString& filter);
  // The reload question (dialog 152) for a file changed outside the editor;
  // one of the ReloadChoice values. Dialog 152 unless overridden.
  virtual int AskReload(const QString& path);
  // The go-to-line dialog (dialog 139) of a text of `lineCount` lines: a line
  // from 1, or 0 when cancelled.
  virtual int AskGoToLine(int lineCount);
  // The print dialog; false when cancelled.
  virtual bool ChoosePrinter(QPrinter& printer);
  // Print Setup: the printer chooser; false when cancelled.
  virtual bool PrinterSetup(QPrinter& printer);
  // Page Setup: paper, orientation and margins; false when cancelled.
  virtual bool PageSetup(QPrinter& printer);
  // Print preview: `paint` draws the pages on the printer it is given.
  virtual void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint);
  // Follows a hyperlink of a text.
  virtual void OpenLink(const QString& url);
  // The plain beep of a refused operation.
  virtual void Beep();
};

// The prompts in use; the Qt dialogs unless a test installed its own.
Prompts& CurrentPrompts();
// Installs `prompts` (nullptr restores the Qt dialogs) for the IDE and for the
// shared code it runs; returns the previous one.
std::shared_ptr<Prompts> InstallPrompts(std::shared_ptr<Prompts> prompts);

}  // namespace studio
