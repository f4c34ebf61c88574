/*
 * Implements the settings and prompt doubles declared in fake_services.h. Integer settings come
 * from a map, and colour items come from a fixed palette of eleven colours. Prompts record what
 * they were asked and reply from scripted lists, falling back to fixed replies.
 */
#include "fake_services.h"

namespace editor::testing {
namespace {

// Palette indexes 0..10 and the item defaults of the colour settings.
const QColor kPalette[] = {QColor(0, 0, 0),     QColor(255, 255, 255), QColor(127, 127, 127), QColor(255, 0, 0),
                           QColor(255, 127, 0), QColor(255, 255, 0),   QColor(0, 255, 0),     QColor(0, 255, 255),
                           QColor(0, 0, 255),   QColor(255, 0, 255),   QColor(0, 128, 0)};

// Gives the palette index of each item's default foreground; unlisted items take index 0.
int DefaultForeground(int item) {
  switch (item) {
    case kColourTextSelection: return 1;
    case kColourKeyword: return 8;
    case kColourComment: return 10;
    case kColourNumber: return 3;
    case kColourString: return 9;
    default: return 0;
  }
}

int DefaultBackground(int item) {
  switch (item) {
    case kColourTextSelection: return 0;
    case kColourBackgroundCursorLine: return 5;
    default: return 1;
  }
}

}  // namespace

int FakeSettings::GetInt(const QString& section, const QString& name, int fallback) {
  // Keys are joined as Section/Name, as Set writes them, and an unset key returns the fallback.
  return values.value(section + "/" + name, fallback);
}

QColor FakeSettings::Foreground(int item) { return PaletteColour(DefaultForeground(item)); }
QColor FakeSettings::Background(int item) { return PaletteColour(DefaultBackground(item)); }

QColor FakeSettings::PaletteColour(int index) {
  // Indexes outside 0..10 give (0, 0, 0), the same as index 0.
  return index >= 0 && index <= 10 ? kPalette[index] : QColor(0, 0, 0);
}

QFont FakeSettings::EditorFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  return font;
}

QFont FakeSettings::PrinterFont() { return QFont(QStringLiteral("DejaVu Sans Mono")); }

PromptAnswer FakePrompts::ShowMessage(const QString& caption, const QString& text, PromptButtons buttons,
                                      PromptIcon) {
  // Every call is recorded before it is answered, so tests can inspect each shown message.
  messages.append({caption, text, buttons});
  // Scripted answers are used in order. Once they run out, an Ok-only prompt gets Ok and any other
  // button set gets Cancel.
  if (!answers.isEmpty()) return answers.takeFirst();
  return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
}

QString FakePrompts::AskSaveFileName(const QString& proposedPath) {
  proposedNames.append(proposedPath);
  // With no scripted name left the result is a null QString.
  return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
}

}  // namespace editor::testing
