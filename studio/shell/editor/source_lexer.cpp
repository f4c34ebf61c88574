#include "source_lexer.h"

#include <Qsci/qsciscintilla.h>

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
  if (position < 0 || position >= length || styleAt(position) != kHyperlinkStyle) return {};
  int from = position, to = position;
  while (from > 0 && styleAt(from - 1) == kHyperlinkStyle) --from;
  while (to < length && styleAt(to) == kHyperlinkStyle) ++to;
  QByteArray bytes(to - from + 1, '\0');
  ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, bytes.data());
  return QString::fromUtf8(bytes.constData(), to - from);
}

const char* SourceLexer::language() const { return "BrisBASIC"; }

QString SourceLexer::description(int style) const {
  if (style == kPlainStyle) return QStringLiteral("Text");
  if (style == kKeywordStyle) return QStringLiteral("Keyword");
  if (style == kNumberStyle) return QStringLiteral("Number");
  if (style >= kFirstBlockStyle && style < kFirstBlockStyle + blocks_.size()) {
    return QStringLiteral("Block %1").arg(style - kFirstBlockStyle + 1);
  }
  return {};
}

// The whole text is restyled each time: a block that opens anywhere may run
// on over later lines.
void SourceLexer::styleText(int, int) {
  QsciScintilla* ed = editor();
  if (!ed) return;
  const int length = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  QByteArray bytes(length + 1, '\0');
  ed->SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1), bytes.data());
  bytes.resize(length);

  QByteArray styles(length, static_cast<char>(kPlainStyle));
  int i = 0;
  while (i < length) {
    int block = -1;
    for (int b = 0; b < starts_.size(); ++b) {
      if (!starts_[b].isEmpty() && bytes.mid(i, starts_[b].size()) == starts_[b]) {
        block = b;
        break;
      }
    }
    if (block < 0) {
      ++i;
      continue;
    }
    int to;
    if (ends_[block].isEmpty()) {
      to = static_cast<int>(bytes.indexOf('\n', i));
      if (to < 0) to = length;
    } else {
      const qsizetype e = bytes.indexOf(ends_[block], i + starts_[block].size());
      to = e < 0 ? length : static_cast<int>(e + ends_[block].size());
    }
    for (int k = i; k < to; ++k) styles[k] = static_cast<char>(kFirstBlockStyle + block);
    i = to;
  }
  // Words of plain text: keywords and numbers.
  if (styler_) {
    i = 0;
    while (i < length) {
      if (styles[i] != kPlainStyle || delimiters_.contains(bytes[i])) {
        ++i;
        continue;
      }
      int to = i;
      while (to < length && styles[to] == kPlainStyle && !delimiters_.contains(bytes[to])) ++to;
      const int style = styler_(QString::fromUtf8(bytes.constData() + i, to - i));
      if (style != kPlainStyle) {
        for (int k = i; k < to; ++k) styles[k] = static_cast<char>(style);
      }
      i = to;
    }
  }
  // Hyperlinks show wherever they stand, in comments too.
  const QByteArray lower = bytes.toLower();
  for (i = 0; i < length; ++i) {
    for (const QByteArray& prefix : urlPrefixes_) {
      if (lower.mid(i, prefix.size()) != prefix) continue;
      int to = i + static_cast<int>(prefix.size());
      while (to < length && !EndsLink(bytes[to])) ++to;
      for (int k = i; k < to; ++k) styles[k] = static_cast<char>(kHyperlinkStyle);
      i = to - 1;
      break;
    }
  }

  startStyling(0);
  int runStart = 0;
  for (i = 1; i <= length; ++i) {
    if (i == length || styles[i] != styles[runStart]) {
      setStyling(i - runStart, styles[runStart]);
      runStart = i;
    }
  }
}

}  // namespace editor
