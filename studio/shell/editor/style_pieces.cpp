#include "style_pieces.h"

#include <algorithm>
#include <cstring>

namespace editor {
namespace {

constexpr qsizetype kLeastPiece = 6;
// A piece ends at the first character start from here on; a character adds
// at most three bytes, so a piece stays under kLongRun.
constexpr qsizetype kMostPiece = 24;
static_assert(kMostPiece + 4 < kLongRun);

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Whether the text lets a piece end after bytes[at]: after a blank, or after
// one pair of bytes in about eight, so that text without blanks has ends too.
bool EndsPiece(QByteArrayView bytes, qsizetype at) {
  const auto c = static_cast<unsigned char>(bytes[at]);
  if (c == ' ' || c == '\t') return true;
  const unsigned pair = static_cast<unsigned char>(bytes[at - 1]) * 257u + c;
  return (pair * 2654435761u) >> 29 == 0;
}

unsigned HashOf(QByteArrayView piece) {
  unsigned hash = 2166136261u;
  for (const char c : piece) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// The style of a piece follows from its text alone, unless that is the style
// of the piece before: the same text keeps its style (and its measured widths)
// wherever an edit moves it.
void PieceRun(QByteArrayView bytes, QByteArray& styles, qsizetype from, qsizetype to, int style) {
  int previous = -1;
  for (qsizetype start = from; start < to;) {
    qsizetype end = start + 1;
    for (; end < to; ++end) {
      const qsizetype length = end - start;
      if (length >= kMostPiece + 4) break;  // bytes that are no characters
      if (StartsCharacter(bytes[end]) && (length >= kMostPiece || (length >= kLeastPiece && EndsPiece(bytes, end - 1))))
        break;
    }
    int n = static_cast<int>(HashOf(bytes.sliced(start, end - start)) % (kTwins + 1));
    const auto variant = [style](int k) { return k == 0 ? style : TwinOf(style, k); };
    if (variant(n) == previous) n = (n + 1) % (kTwins + 1);
    previous = variant(n);
    std::memset(styles.data() + start, previous, static_cast<size_t>(end - start));
    start = end;
  }
}

}  // namespace

void StyleInPieces(QByteArrayView bytes, QByteArray& styles, const std::function<bool(int style)>& pieced) {
  const qsizetype size = std::min(bytes.size(), styles.size());
  for (qsizetype i = 0; i < size;) {
    const char style = styles[i];
    qsizetype end = i + 1;
    while (end < size && styles[end] == style && bytes[end - 1] != '\n') ++end;
    if (end - i >= kLongRun && pieced(static_cast<unsigned char>(style))) {
      PieceRun(bytes, styles, i, end, static_cast<unsigned char>(style));
    }
    i = end;
  }
}

}  // namespace editor
