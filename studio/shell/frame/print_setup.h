// The printer and page settings of the run: chosen by Print Setup and Page
// Setup (or a Print dialog), and used by every later Print and Print Preview.
#pragma once
#include <QPageLayout>
#include <QPrinter>
#include <QString>

namespace studio {

class CMainFrame;
class Prompts;

class PrinterSetup {
 public:
  // Gives a printer the settings chosen so far; a fresh run leaves Qt's defaults.
  void ApplyTo(QPrinter& printer) const;
  // Keeps what a print dialog chose.
  void TakeFrom(const QPrinter& printer);
  // The printer chooser and the page dialog; false when cancelled.
  bool RunPrintSetup();
  bool RunPageSetup();

  bool Chosen() const { return chosen_; }
  const QString& PrinterName() const { return printerName_; }
  const QPageLayout& PageLayout() const { return layout_; }

 private:
  // One of the prompts' printer dialogs on a printer set up as chosen so far.
  bool RunDialog(bool (Prompts::*dialog)(QPrinter&));

  bool chosen_ = false;
  QString printerName_;
  QString outputFile_;
  QPageLayout layout_;
};

void InstallPrintSetupCommands(CMainFrame& frame, PrinterSetup& setup);

}  // namespace studio
