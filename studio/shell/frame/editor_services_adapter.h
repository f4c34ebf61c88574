// The source editor's settings and questions, served by the shell: settings
// from the profile store and the frame's fonts, message boxes through the
// shell's prompts (so tests answer them like every other box).
#pragma once
#include "editor_services.h"
#include "qt_editor_prompts.h"

namespace studio {

class CMainFrame;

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

// Message boxes go through the shell's prompts; the editor's other dialogs are its own.
class ShellEditorPrompts : public editor::QtEditorPrompts {
 public:
  using editor::QtEditorPrompts::QtEditorPrompts;

  editor::PromptAnswer ShowMessage(const QString& caption, const QString& text, editor::PromptButtons buttons,
                                   editor::PromptIcon icon) override;
  QString AskSaveFileName(const QString& proposedPath) override;
};

}  // namespace studio
