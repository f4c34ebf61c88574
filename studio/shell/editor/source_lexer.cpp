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

const char* SourceLexer::language() const { return "BrisBASIC"; }

QString SourceLexer::description(int style) const {
  if (style == kPlainStyle) return QStringLiteral("Text");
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

  startStyling(0);
  int plainFrom = 0;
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
    if (i > plainFrom) setStyling(i - plainFrom, kPlainStyle);
    setStyling(to - i, kFirstBlockStyle + block);
    plainFrom = i = to;
  }
  if (length > plainFrom) setStyling(length - plainFrom, kPlainStyle);
}

}  // namespace editor
