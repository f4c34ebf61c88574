/*
 * Keeps the printer and page settings between dialogs: RunDialog gives a fresh QPrinter the kept
 * settings through ApplyTo, runs one of the current prompts' dialogs on it, and only when the
 * dialog is accepted copies the name, output file and page layout back through TakeFrom.
 */
#include "frame/print_setup.h"

#include "common/prompts.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"

namespace studio {

void PrinterSetup::ApplyTo(QPrinter& printer) const {
  // Until a dialog has been accepted, the printer keeps Qt's defaults; an empty name or output
  // file leaves the printer's own value.
  if (!chosen_) return;
  if (!printerName_.isEmpty()) printer.setPrinterName(printerName_);
  if (!outputFile_.isEmpty()) printer.setOutputFileName(outputFile_);
  printer.setPageLayout(layout_);
}

void PrinterSetup::TakeFrom(const QPrinter& printer) {
  chosen_ = true;
  printerName_ = printer.printerName();
  outputFile_ = printer.outputFileName();
  layout_ = printer.pageLayout();
}

bool PrinterSetup::RunDialog(bool (Prompts::*dialog)(QPrinter&)) {
  QPrinter printer;
  ApplyTo(printer);
  if (!(CurrentPrompts().*dialog)(printer)) return false;
  TakeFrom(printer);
  return true;
}

bool PrinterSetup::RunPrintSetup() { return RunDialog(&Prompts::PrinterSetup); }

bool PrinterSetup::RunPageSetup() { return RunDialog(&Prompts::PageSetup); }

void InstallPrintSetupCommands(CMainFrame& frame, PrinterSetup& setup) {
  frame.SetCommandHandler(commands::kPrintSetup, [&setup] { setup.RunPrintSetup(); });
  frame.SetCommandHandler(commands::kPageSetup, [&setup] { setup.RunPageSetup(); });
}

}  // namespace studio
