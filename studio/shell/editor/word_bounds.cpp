/*
 * Finds the word around an offset by first stepping back over blanks, then widening both ways
 * until a delimiter or a text end, over a QString or over raw bytes. One template does the work
 * and reads each character through a callback.
 */
#include "word_bounds.h"

#include <algorithm>

namespace editor {

const QString& OwnWordDelimiters() {
  static const QString delimiters = QStringLiteral(" \t\n,./?<>;:\"'{}[]~`%^&*()-+=!|");
  return delimiters;
}

namespace {

bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

template <typename Text, typename At>
WordBounds BoundsIn(const Text& text, int offset, const QString& delimiters, At at) {
  const int n = static_cast<int>(text.size());
  int i = std::clamp(offset, 0, n);
  // For "ab" an offset of 2 becomes 1, so the caret after the last character still finds its word.
  if (i == n && i > 0) i = n - 1;  // the end of the text looks at its last character
  while (i >= 0 && i < n && IsBlank(at(i))) --i;
  if (i < 0 || n == 0) return {};
  WordBounds bounds{i, i};
  while (bounds.start > 0 && !delimiters.contains(at(bounds.start - 1))) --bounds.start;
  while (bounds.end < n && !delimiters.contains(at(bounds.end))) ++bounds.end;
  return bounds;
}

}  // namespace

WordBounds FindWordBoundsIn(const QString& text, int offset, const QString& delimiters) {
  return BoundsIn(text, offset, delimiters, [&text](int i) { return text[i]; });
}

WordBounds FindWordBoundsIn(QByteArrayView text, int offset, const QString& delimiters) {
  // Each byte becomes a Latin-1 character, so bytes from 0x80 up never match the ASCII delimiters
  // and stay inside words.
  return BoundsIn(text, offset, delimiters, [text](int i) { return QLatin1Char(text[i]); });
}

}  // namespace editor
