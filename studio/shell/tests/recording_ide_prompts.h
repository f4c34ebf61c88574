// Prompts that answer message boxes and the IDE's dialogs from a script and
// keep what was shown.
#pragma once
#include <QPrinter>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "common/prompts.h"
#include "platform_qt/recording_prompts.h"
#include "qstring_printer.h"

namespace studio::test {

// The IDE's own dialogs recorded on top of the shared ones.
class RecordingPrompts : public plat::qt::test::RecordingPromptsOver<Prompts> {
 public:
  QString SaveFileName(const QString& caption, const QString& proposedPath, const QString&) override {
    captions.push_back(caption);
    proposedPaths.push_back(proposedPath);
    if (saveNames.empty()) return {};
    const QString name = saveNames.front();
    saveNames.pop_front();
    return name;
  }
  int AskGoToLine(int lineCount) override {
    goToLineCounts.push_back(lineCount);
    return goToLine;
  }
  void Beep() override { ++beeps; }
  // The preview window is not shown: `duringPreview` runs in its place.
  void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>&) override {
    SeePrinter(QStringLiteral("Print Preview"), printer);
    if (duringPreview) duringPreview();
  }
  // Print Setup, Page Setup and Print: `onPrinterDialog` plays the user's choices.
  bool PrinterSetup(QPrinter& printer) override { return PrinterDialog(QStringLiteral("Print Setup"), printer); }
  bool PageSetup(QPrinter& printer) override { return PrinterDialog(QStringLiteral("Page Setup"), printer); }
  bool ChoosePrinter(QPrinter& printer) override { return PrinterDialog(QStringLiteral("Print"), printer); }
  int AskReload(const QString& path) override {
    reloadAsked.push_back(path);
    if (reloadAnswers.empty()) return 3;  // No
    const int answer = reloadAnswers.front();
    reloadAnswers.pop_front();
    return answer;
  }

  QString AskFileName(const FileDialogRequest& request) override {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return {};
    const QString name = fileAnswers.front();
    fileAnswers.pop_front();
    return name;
  }

  struct PrinterSeen {
    QString dialog;
    QPageLayout::Orientation orientation;
    QString outputFile;
  };
  std::vector<PrinterSeen> printersSeen;
  std::function<void(QPrinter&)> onPrinterDialog;
  bool printerAnswer = false;  // Cancel

  std::vector<FileDialogRequest> fileRequests;
  std::deque<QString> fileAnswers;  // answers of file dialogs; none left means cancel
  std::function<void()> duringPreview;
  std::deque<QString> saveNames;  // answers of Save As; none left means cancel
  std::vector<QString> proposedPaths;
  int goToLine = 0;  // the go-to-line answer; 0 is Cancel
  std::vector<int> goToLineCounts;
  int beeps = 0;
  std::deque<int> reloadAnswers;  // ReloadChoice values; none left means No
  std::vector<QString> reloadAsked;

 private:
  void SeePrinter(const QString& dialog, const QPrinter& printer) {
    printersSeen.push_back({dialog, printer.pageLayout().orientation(), printer.outputFileName()});
  }
  bool PrinterDialog(const QString& dialog, QPrinter& printer) {
    SeePrinter(dialog, printer);
    if (printerAnswer && onPrinterDialog) onPrinterDialog(printer);
    return printerAnswer;
  }
};

// Installs recording prompts for the life of the object.
class ScopedPrompts {
 public:
  ScopedPrompts() : prompts(std::make_shared<RecordingPrompts>()), previous_(studio::InstallPrompts(prompts)) {}
  ~ScopedPrompts() { studio::InstallPrompts(previous_); }
  std::shared_ptr<RecordingPrompts> prompts;

 private:
  std::shared_ptr<Prompts> previous_;
};

}  // namespace studio::test
