// Settings and answers for the editor under test: values in a map, the
// default colour palette, and scripted answers with a record of every text shown.
#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "editor_services.h"

namespace editor::testing {

class FakeSettings : public EditorSettingsSource {
 public:
  QMap<QString, int> values;  // "Section/Name" -> value

  void Set(const QString& section, const QString& name, int value) { values[section + "/" + name] = value; }
  bool Has(const QString& section, const QString& name) const { return values.contains(section + "/" + name); }
  int Value(const QString& section, const QString& name) const { return values.value(section + "/" + name); }

  int GetInt(const QString& section, const QString& name, int fallback) override;
  void WriteInt(const QString& section, const QString& name, int value) override { Set(section, name, value); }
  QColor Foreground(int item) override;
  QColor Background(int item) override;
  QColor PaletteColour(int index) override;
  QFont EditorFont() override;
  QFont PrinterFont() override;
  int PrinterFontSize() override { return 100; }
};

struct ShownMessage {
  QString caption;
  QString text;
  PromptButtons buttons;
};

class FakePrompts : public EditorPrompts {
 public:
  QList<ShownMessage> messages;
  QList<PromptAnswer> answers;  // taken in order; Ok / Cancel when none is left
  int beeps = 0;
  QStringList saveNames;        // answers of the Save As dialog, "" = cancel
  QStringList proposedNames;    // what the Save As dialog was offered
  int goToLine = 0;
  int goToLineCount = -1;
  std::function<bool(QPrinter&)> choosePrinter;
  std::function<void(QPrinter&, const std::function<void(QPrinter&)>&)> preview;

  PromptAnswer ShowMessage(const QString& caption, const QString& text, PromptButtons buttons,
                           PromptIcon icon) override;
  void Beep() override { ++beeps; }
  // Recorded as a message with the path for its text, answered from `answers`.
  bool AskRemoveWriteProtection(const QString& path) override {
    return ShowMessage(QStringLiteral("write protection"), path, PromptButtons::YesNo, PromptIcon::Question) ==
           PromptAnswer::Yes;
  }
  QString AskSaveFileName(const QString& proposedPath) override;
  int AskGoToLine(int lineCount) override {
    goToLineCount = lineCount;
    return goToLine;
  }
  QStringList openedLinks;
  void OpenLink(const QString& url) override { openedLinks << url; }
  bool ChoosePrinter(QPrinter& printer) override { return choosePrinter && choosePrinter(printer); }
  void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override {
    if (preview) preview(printer, paint);
  }
  QStringList work;  // every text the wait box was given
  int workEnded = 0;
  void ShowWork(const QString& text) override { work << text; }
  void EndWork() override { ++workEnded; }
};

struct FakeServices {
  FakeSettings settings;
  FakePrompts prompts;
  EditorServices services{settings, prompts};
};

}  // namespace editor::testing
