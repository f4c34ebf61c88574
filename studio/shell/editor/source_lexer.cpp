#include "source_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArrayAlgorithms>
#include <algorithm>
#include <cstring>

#include "style_pieces.h"

namespace editor {

SourceLexer::SourceLexer(QObject* parent) : QsciLexerCustom(parent) {}

void SourceLexer::SetColourBlocks(const QList<ColourBlock>& blocks) {
  blocks_ = blocks;
  starts_.clear();
  ends_.clear();
  for (const ColourBlock& block : blocks) {
    starts_ << block.start.toUtf8();
    ends_ << block.end.toUtf8();
  }
}

void SourceLexer::SetUrlPrefixes(const QStringList& prefixes) {
  urlPrefixes_.clear();
  for (const QString& prefix : prefixes) urlPrefixes_ << prefix.toLower().toUtf8();
}

void SourceLexer::SetWordStyler(const QString& delimiters, WordStyler styler) {
  delimiters_ = delimiters.toUtf8();
  styler_ = std::move(styler);
}

static bool EndsLink(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '<' || c == '>';
}

QString SourceLexer::HyperlinkAt(int position) const {
  QsciScintilla* ed = editor();
  if (!ed) return {};
  const int length = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  const auto styleAt = [&](int p) {
    return static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(p)));
  };
  if (position < 0 || position >= length || StyleClass(styleAt(position)) != kHyperlinkStyle) return {};
  int from = position, to = position;
  while (from > 0 && StyleClass(styleAt(from - 1)) == kHyperlinkStyle) --from;
  while (to < length && StyleClass(styleAt(to)) == kHyperlinkStyle) ++to;
  QByteArray bytes(to - from + 1, '\0');
  ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, bytes.data());
  return QString::fromUtf8(bytes.constData(), to - from);
}

const char* SourceLexer::language() const { return "BrisBASIC"; }

QString SourceLexer::description(int style) const {
  style = StyleClass(style);
  if (style == kPlainStyle) return QStringLiteral("Text");
  if (style == kKeywordStyle) return QStringLiteral("Keyword");
  if (style == kNumberStyle) return QStringLiteral("Number");
  if (IsBlockStyle(style)) {
    return QStringLiteral("Block %1").arg(style - kFirstBlockStyle + 1);
  }
  return {};
}

bool SourceLexer::IsBlockStyle(int style) const {
  return style >= kFirstBlockStyle && style < kFirstBlockStyle + blocks_.size();
}

QColor SourceLexer::color(int style) const { return QsciLexerCustom::color(StyleClass(style)); }
QColor SourceLexer::paper(int style) const { return QsciLexerCustom::paper(StyleClass(style)); }
QFont SourceLexer::font(int style) const { return QsciLexerCustom::font(StyleClass(style)); }
bool SourceLexer::eolFill(int style) const { return QsciLexerCustom::eolFill(StyleClass(style)); }

namespace {

// Sets a style of a class and its twins; -1 (every style) is the base's.
template <typename Value, typename Set>
void SetWithTwins(const Value& value, int style, Set set) {
  set(value, style);
  if (style < 0 || StyleClass(style) != style) return;
  for (int n = 1; n <= kTwins; ++n) set(value, TwinOf(style, n));
}

}  // namespace

void SourceLexer::setColor(const QColor& c, int style) {
  SetWithTwins(c, style, [this](const QColor& v, int s) { QsciLexerCustom::setColor(v, s); });
}
void SourceLexer::setPaper(const QColor& c, int style) {
  SetWithTwins(c, style, [this](const QColor& v, int s) { QsciLexerCustom::setPaper(v, s); });
}
void SourceLexer::setFont(const QFont& f, int style) {
  SetWithTwins(f, style, [this](const QFont& v, int s) { QsciLexerCustom::setFont(v, s); });
}
void SourceLexer::setEolFill(bool fill, int style) {
  SetWithTwins(fill, style, [this](bool v, int s) { QsciLexerCustom::setEolFill(v, s); });
}

namespace {

bool BytesAt(const QByteArray& bytes, int at, int limit, const QByteArray& piece) {
  return !piece.isEmpty() && at + piece.size() <= limit &&
         std::memcmp(bytes.constData() + at, piece.constData(), static_cast<size_t>(piece.size())) == 0;
}

// The end of a line's text: its line feed, or `limit` when it has none.
int LineFeedOr(const QByteArray& bytes, int from, int limit) {
  const void* feed = std::memchr(bytes.constData() + from, '\n', static_cast<size_t>(limit - from));
  return feed ? static_cast<int>(static_cast<const char*>(feed) - bytes.constData()) : limit;
}

int FindIn(const QByteArray& bytes, const QByteArray& piece, int from, int limit) {
  for (int at = from; at + piece.size() <= limit; ++at) {
    if (BytesAt(bytes, at, limit, piece)) return at;
  }
  return -1;
}

}  // namespace

// The control asks for the lines it is about to draw, from the first line
// whose styles a change made stale. Only those lines are styled: the line
// state of each line tells which whole-text block, if any, runs on into the
// next, so styling can start at any line.
void SourceLexer::NoteChange(int position, int length, bool inserted) {
  if (inserted) {
    changedEnd_ = changedEnd_ < 0 ? position + length
                                  : std::max(position <= changedEnd_ ? changedEnd_ + length : changedEnd_, position + length);
  } else {
    changedEnd_ = changedEnd_ < 0 ? position
                                  : std::max(position, position < changedEnd_ ? std::max(position, changedEnd_ - length)
                                                                              : changedEnd_);
  }
}

// Whether styling may begin or end between two bytes of a line, given the
// classes of their styles: after a plain blank, or where plain text follows a
// colour block, which then ends there. No word, block or link runs over such
// a place, so what follows it is styled alike whatever precedes it.
bool SourceLexer::StylesPartBetween(int before, char beforeByte, int after) const {
  if (before == kPlainStyle) return beforeByte == ' ' || beforeByte == '\t';
  return after == kPlainStyle && IsBlockStyle(before);
}

// Whether a byte of a block's style lies in the block's body, where styling
// may begin or end inside the block: the block starts and ends with one byte
// (or runs to the line's end) and the byte is neither.
bool SourceLexer::InBlockBody(int style, char byte) const {
  if (!IsBlockStyle(style)) return false;
  const QByteArray& start = starts_[style - kFirstBlockStyle];
  const QByteArray& end = ends_[style - kFirstBlockStyle];
  return start.size() == 1 && end.size() <= 1 && byte != start[0] && (end.isEmpty() || byte != end[0]);
}

// A place on a long line where styling may begin again, looked for at most
// kMostRestyled bytes before `position`; -1 when there is none. `*open` is
// the block the place lies in, or -1.
int SourceLexer::ResumePoint(int position, int lineStart, int* open) const {
  QsciScintilla* ed = editor();
  const auto classAt = [ed](int p) {
    return StyleClass(static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(p))));
  };
  const auto byteAt = [ed](int p) {
    return static_cast<char>(ed->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(p)));
  };
  int after = -1;  // the style at `position` is stale
  char afterByte = 0;
  for (int p = position; p > lineStart && position - p < kMostRestyled; --p) {
    const char c = byteAt(p - 1);
    const int before = classAt(p - 1);
    *open = -1;
    if (StylesPartBetween(before, c, after)) return p;
    if (before == after && InBlockBody(before, c) && InBlockBody(after, afterByte)) {
      *open = before - kFirstBlockStyle;
      return p;
    }
    after = before;
    afterByte = c;
  }
  return -1;
}

void SourceLexer::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (!ed) return;
  const auto send = [ed](unsigned int message, unsigned long w = 0, long l = 0) {
    return static_cast<int>(ed->SendScintilla(message, w, l));
  };
  const int length = send(QsciScintillaBase::SCI_GETLENGTH);
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  const int firstLine = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const int lastLine = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
  const int lineCount = send(QsciScintillaBase::SCI_GETLINECOUNT);
  // Whole lines: a word or a link is never cut at the end of the range.
  const int firstLineStart = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
  end = lastLine + 1 < lineCount ? send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1))
                                 : length;
  // On a long line only the stretch around the change is styled again: it
  // begins after a plain blank before it, and it ends at a plain blank after
  // the change that was plain before too, from where the old styles hold.
  // Styling asked for without a change (new colour blocks) does the whole range.
  const int changed = std::max(start, changedEnd_);
  const bool bounded = changedEnd_ >= 0 && end - changed > 2 * kMostRestyled;
  changedEnd_ = -1;
  // The control asks from the start of the line; what precedes its first
  // unstyled place is styled already.
  const int from = std::max(start, send(QsciScintillaBase::SCI_GETENDSTYLED));
  int open = -1;
  const int resume = from - firstLineStart > kMostRestyled ? ResumePoint(from, firstLineStart, &open) : -1;
  StyleRange(resume >= 0 ? resume : firstLineStart, resume >= 0 ? -1 : firstLine, open, firstLine, lastLine, end,
             bounded ? changed : -1);
}

// Styles [start, end); `carryLine` is the line whose state opens the range
// (-1 when the range begins inside a line: in block `openBlock`, or in none
// when that is -1). With `keepFrom` the styles are computed only up to
// kMostRestyled bytes past it and end at the first place past it where old
// and new styles meet; the rest keeps its styles.
void SourceLexer::StyleRange(int start, int carryLine, int openBlock, int firstLine, int lastLine, int end,
                             int keepFrom) {
  QsciScintilla* ed = editor();
  const auto send = [ed](unsigned int message, unsigned long w = 0, long l = 0) {
    return static_cast<int>(ed->SendScintilla(message, w, l));
  };
  const int fullEnd = end;
  if (keepFrom >= 0) end = std::min(end, keepFrom + kMostRestyled);
  int size = end - start;
  if (size <= 0) return;
  QByteArray bytes(size + 1, '\0');
  ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.resize(size);

  QByteArray styles(size, static_cast<char>(kPlainStyle));
  // Line states are kept only while some block may run over a line end.
  const bool carried = std::any_of(blocks_.begin(), blocks_.end(), [](const ColourBlock& b) { return b.wholeText; });
  int open = carryLine < 0 ? openBlock
             : carried && carryLine > 0
                 ? send(QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(carryLine - 1)) - 1
                 : -1;
  if (open >= blocks_.size()) open = -1;
  const auto mark = [&styles](int from, int to, int style) {
    std::memset(styles.data() + from, style, static_cast<size_t>(to - from));
  };
  int lineStart = 0;
  for (int line = firstLine; line <= lastLine && lineStart < size; ++line) {
    const int lineFeed = LineFeedOr(bytes, lineStart, size);
    const int next = std::min(lineFeed + 1, size);
    int i = lineStart;
    if (open >= 0) {
      const int e = FindIn(bytes, ends_[open], i, next);
      // Only a whole-text block runs on over the line's end.
      const bool onward = e < 0 && blocks_[open].wholeText;
      const int to = e >= 0 ? e + static_cast<int>(ends_[open].size()) : onward ? next : lineFeed;
      mark(i, to, kFirstBlockStyle + open);
      if (!onward) open = -1;
      i = to;
    }
    while (i < lineFeed) {
      int block = -1;
      for (int b = 0; b < starts_.size(); ++b) {
        if (BytesAt(bytes, i, next, starts_[b])) {
          block = b;
          break;
        }
      }
      if (block < 0) {
        ++i;
        continue;
      }
      // A block without an end string, or one left open, ends with its
      // line; only a whole-text block runs on over the next lines.
      int to = lineFeed;
      if (!ends_[block].isEmpty()) {
        const int e = FindIn(bytes, ends_[block], i + static_cast<int>(starts_[block].size()), next);
        if (e >= 0) {
          to = e + static_cast<int>(ends_[block].size());
        } else if (blocks_[block].wholeText) {
          to = next;
          open = block;
        }
      }
      mark(i, to, kFirstBlockStyle + block);
      i = std::max(to, i + 1);
    }
    const int state = open + 1;
    // A line cut short by the bounded stretch keeps its state.
    if (carried && lineFeed < size && send(QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(line)) != state) {
      send(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line), state);
    }
    lineStart = next;
  }

  // Words of plain text: keywords and numbers. A word never runs over a line end.
  const auto wordEnds = [this](char c) { return c == '\n' || c == '\r' || delimiters_.contains(c); };
  if (styler_) {
    int i = 0;
    while (i < size) {
      if (styles[i] != kPlainStyle || wordEnds(bytes[i])) {
        ++i;
        continue;
      }
      int to = i;
      while (to < size && styles[to] == kPlainStyle && !wordEnds(bytes[to])) ++to;
      const int style = styler_(QString::fromUtf8(bytes.constData() + i, to - i));
      if (style != kPlainStyle) mark(i, to, style);
      i = to;
    }
  }
  // Hyperlinks show wherever they stand, in comments too.
  if (!urlPrefixes_.isEmpty()) {
    bool firsts[256] = {};
    for (const QByteArray& prefix : urlPrefixes_) {
      if (prefix.isEmpty()) continue;
      const auto c = static_cast<unsigned char>(prefix[0]);
      firsts[c] = firsts[static_cast<unsigned char>(QChar::toUpper(c))] = true;
    }
    for (int i = 0; i < size; ++i) {
      if (!firsts[static_cast<unsigned char>(bytes[i])]) continue;
      for (const QByteArray& prefix : urlPrefixes_) {
        if (i + prefix.size() > size || qstrnicmp(bytes.constData() + i, prefix.constData(), prefix.size()) != 0) continue;
        int to = i + static_cast<int>(prefix.size());
        while (to < size && !EndsLink(bytes[to])) ++to;
        mark(i, to, kHyperlinkStyle);
        i = to - 1;
        break;
      }
    }
  }

  if (keepFrom >= 0) {
    // Where old and new styles part alike, the old ones hold from there on.
    const auto oldClass = [&](int i) {
      return StyleClass(send(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(start + i)));
    };
    int meet = -1;
    for (int i = std::max(1, keepFrom - start + 1); i < size && meet < 0; ++i) {
      const int was = styles[i - 1], now = styles[i];
      const bool parts = StylesPartBetween(was, bytes[i - 1], now) ||
                         (was == now && InBlockBody(was, bytes[i - 1]) && InBlockBody(now, bytes[i]));
      if (parts && oldClass(i - 1) == was && (was == kPlainStyle || oldClass(i) == now)) meet = i;
    }
    if (meet < 0) {
      StyleRange(start, carryLine, openBlock, firstLine, lastLine, fullEnd, -1);  // the change reaches further
      return;
    }
    size = meet;
  }
  // Long plain text, strings and comments are styled in pieces. Where styling
  // begins or ends in long plain text the pieces on either side were chosen
  // apart, which changes only which of a class's styles a piece has.
  StyleInPieces(QByteArrayView(bytes).first(size), styles,
                [this](int style) { return style == kPlainStyle || IsBlockStyle(style); });
  lastStyled_ = size;
  startStyling(start);
  int runStart = 0;
  for (int i = 1; i <= size; ++i) {
    if (i == size || styles[i] != styles[runStart]) {
      setStyling(i - runStart, styles[runStart]);
      runStart = i;
    }
  }
  // The old styles past the stretch are the text's styles still.
  if (keepFrom >= 0) startStyling(fullEnd);
  if (linesStyled_) linesStyled_(firstLine, lastLine);
}

}  // namespace editor
