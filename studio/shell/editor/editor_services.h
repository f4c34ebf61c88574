// What the editor needs from the rest of the IDE: its settings and the user's
// answers. The settings store and the main frame fill these in; tests give
// their own.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QPrinter;

namespace editor {

// Colour items, named by the ids of their name strings.
enum ColourItem {
  kColourText = 160,
  kColourTextSelection = 161,
  kColourForegroundCursorLine = 162,
  kColourKeyword = 163,
  kColourComment = 164,
  kColourNumber = 165,
  kColourString = 166,
  kColourOperator = 167,
  kColourBackgroundCursorLine = 168,
};

class EditorSettingsSource {
 public:
  virtual ~EditorSettingsSource() = default;
  // A 32-bit value of the settings, `fallback` when it is missing.
  virtual int GetInt(const QString& section, const QString& name, int fallback) = 0;
  virtual void WriteInt(const QString& section, const QString& name, int value) = 0;
  // The colour of an item through its palette index.
  virtual QColor Foreground(int item) = 0;
  virtual QColor Background(int item) = 0;
  virtual QColor PaletteColour(int index) = 0;
  // The main frame's editor and printer fonts; the printer font's size in
  // tenths of a point.
  virtual QFont EditorFont() = 0;
  virtual QFont PrinterFont() = 0;
  virtual int PrinterFontSize() = 0;
};

enum class PromptButtons { Ok, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Question, Error };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class EditorPrompts {
 public:
  virtual ~EditorPrompts() = default;
  // A message box; an empty caption means the program's name.
  virtual PromptAnswer ShowMessage(const QString& caption, const QString& text, PromptButtons buttons,
                                   PromptIcon icon) = 0;
  virtual void Beep() = 0;
  // Whether to remove the write protection of the file about to be opened; true for Yes.
  virtual bool AskRemoveWriteProtection(const QString& path) = 0;
  // The Save As dialog; an empty result means cancelled.
  virtual QString AskSaveFileName(const QString& proposedPath) = 0;
  // The go-to-line dialog; a line from 1, or 0 when cancelled.
  virtual int AskGoToLine(int lineCount) = 0;
  // The print dialog; false when cancelled.
  virtual bool ChoosePrinter(QPrinter& printer) = 0;
  // Follows a hyperlink of the text.
  virtual void OpenLink(const QString& url) = 0;
  // Print preview: `paint` draws the pages on the printer it is given.
  virtual void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
  // Long work under way: a box says `text`, which each call updates, until
  // EndWork; input waits meanwhile. No box unless the IDE gives one.
  virtual void ShowWork(const QString& text) { (void)text; }
  virtual void EndWork() {}
};

struct EditorServices {
  EditorSettingsSource& settings;
  EditorPrompts& prompts;
};

}  // namespace editor
