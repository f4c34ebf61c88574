// The editor's questions as real dialogs.
#pragma once
#include "editor_services.h"

class QWidget;

namespace editor {

// Implements EditorPrompts with modal Qt dialogs; each call returns only once the user has
// answered.
class QtEditorPrompts : public EditorPrompts {
 public:
  explicit QtEditorPrompts(QWidget* parent = nullptr) : parent_(parent) {}

  PromptAnswer ShowMessage(const QString& caption, const QString& text, PromptButtons buttons,
                           PromptIcon icon) override;
  void Beep() override;
  QString AskSaveFileName(const QString& proposedPath) override;
  int AskGoToLine(int lineCount) override;
  bool ChoosePrinter(QPrinter& printer) override;
  void OpenLink(const QString& url) override;
  void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;

 private:
  // Owner of every dialog; when null, the dialogs are top-level windows.
  QWidget* parent_;
};

}  // namespace editor
