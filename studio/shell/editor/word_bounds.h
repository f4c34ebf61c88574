// Word boundaries around an offset of a text.
#pragma once
#include <QByteArrayView>
#include <QString>

namespace editor {

// The delimiters of the edit control's own word search: unlike the settings'
// word delimiters they split at ".", "%" and "&", and not at a backslash.
const QString& OwnWordDelimiters();

struct WordBounds {
  int start = 0;
  int end = 0;
};

// The word around `offset` (clamped into the text). Blanks at the offset are
// skipped backwards first; when only blanks lie before it, both bounds are 0.
// An end that finds no delimiter is the text length.
WordBounds FindWordBoundsIn(const QString& text, int offset, const QString& delimiters);
// The same over bytes, each taken as one character (the delimiters are ASCII).
WordBounds FindWordBoundsIn(QByteArrayView text, int offset, const QString& delimiters);

}  // namespace editor
