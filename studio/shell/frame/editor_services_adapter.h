// The source editor's settings and questions, served by the shell: settings
// from the profile store and the frame's fonts, message boxes through the
// shell's prompts (so tests answer them like every other box).
#pragma once
#include <QPointer>

#include "editor_services.h"

class QDialog;
class QWidget;

namespace studio {

class CMainFrame;
class PrinterSetup;

class ShellEditorSettings : public editor::EditorSettingsSource {
 public:
  explicit ShellEditorSettings(const CMainFrame& frame) : frame_(frame) {}

  int GetInt(const QString& section, const QString& name, int fallback) override;
  void WriteInt(const QString& section, const QString& name, int value) override;
  QColor Foreground(int item) override;
  QColor Background(int item) override;
  QColor PaletteColour(int index) override;
  QFont EditorFont() override;
  QFont PrinterFont() override;
  int PrinterFontSize() override;

 private:
  const CMainFrame& frame_;
};

// Every question of the editor goes through the shell's one prompts object,
// so the editor and the frame share its dialogs and tests answer both alike.
class ShellEditorPrompts : public editor::EditorPrompts {
 public:
  // Every print and preview starts from the printer settings of the run.
  explicit ShellEditorPrompts(PrinterSetup& printer) : printer_(printer) {}

  editor::PromptAnswer ShowMessage(const QString& caption, const QString& text, editor::PromptButtons buttons,
                                   editor::PromptIcon icon) override;
  QString AskSaveFileName(const QString& proposedPath) override;
  void Beep() override;
  // The box of dialog 8608: its caption and string 1029.
  bool AskRemoveWriteProtection(const QString& path) override;
  int AskGoToLine(int lineCount) override;
  bool ChoosePrinter(QPrinter& printer) override;
  void OpenLink(const QString& url) override;
  void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
  // The programs' wait box, named "work" after its label, over the window on top.
  void ShowWork(const QString& text) override;
  void EndWork() override;

 private:
  PrinterSetup& printer_;
  QPointer<QDialog> work_;
};

}  // namespace studio
