// Styles a source text: plain text, and the colour blocks (strings and
// comments) of the editor settings.
#pragma once
#include <Qsci/qscilexercustom.h>

#include <QList>
#include <functional>

#include "editor_settings.h"

namespace editor {

class SourceLexer : public QsciLexerCustom {
  Q_OBJECT
 public:
  static constexpr int kPlainStyle = 0;
  static constexpr int kFirstBlockStyle = 1;  // colour block n has style n + 1
  static constexpr int kKeywordStyle = 28;
  static constexpr int kNumberStyle = 29;
  static constexpr int kHyperlinkStyle = 30;
  // Gives the style of one plain word (keyword, number or plain).
  using WordStyler = std::function<int(const QString& word)>;
  // Told which lines (counted from 0) have just been styled.
  using LinesStyled = std::function<void(int firstLine, int lastLine)>;

  explicit SourceLexer(QObject* parent = nullptr);

  void SetColourBlocks(const QList<ColourBlock>& blocks);
  // Text from one of these prefixes to the next blank is a hyperlink.
  void SetUrlPrefixes(const QStringList& prefixes);
  // Plain text outside the colour blocks is split at these delimiters and
  // each word styled by `styler`; without a styler it stays plain.
  void SetWordStyler(const QString& delimiters, WordStyler styler);
  void SetLinesStyled(LinesStyled hook) { linesStyled_ = std::move(hook); }
  // The hyperlink around a byte position, or an empty text.
  QString HyperlinkAt(int position) const;
  const QList<ColourBlock>& ColourBlocks() const { return blocks_; }

  const char* language() const override;
  // A twin style (see style_pieces.h) has its class's name, font and colours:
  // setting a class's sets its twins' too.
  QString description(int style) const override;
  QColor color(int style) const override;
  QColor paper(int style) const override;
  QFont font(int style) const override;
  bool eolFill(int style) const override;
  void setColor(const QColor& c, int style = -1) override;
  void setPaper(const QColor& c, int style = -1) override;
  void setFont(const QFont& f, int style = -1) override;
  void setEolFill(bool fill, int style = -1) override;
  int styleBitsNeeded() const override { return 7; }
  void styleText(int start, int end) override;
  // Told of each insertion and deletion before it happens, so that styling
  // again knows where the changed text ends.
  void NoteChange(int position, int length, bool inserted);
  // How far a long line is styled again around a change, at most.
  static constexpr int kMostRestyled = 4096;
  // How many bytes the last styling wrote styles for.
  int LastStyledBytes() const { return lastStyled_; }

 private:
  bool IsBlockStyle(int style) const;  // the style of a colour block
  bool StylesPartBetween(int before, char beforeByte, int after) const;
  bool InBlockBody(int style, char byte) const;
  int ResumePoint(int position, int lineStart, int* open) const;
  void StyleRange(int start, int carryLine, int openBlock, int firstLine, int lastLine, int end, int keepFrom);

  int changedEnd_ = -1;
  int lastStyled_ = 0;  // where the text changed since the last styling ends; -1 when unchanged
  QList<ColourBlock> blocks_;
  QList<QByteArray> starts_;
  QList<QByteArray> ends_;
  QList<QByteArray> urlPrefixes_;
  QByteArray delimiters_;
  WordStyler styler_;
  LinesStyled linesStyled_;
};

}  // namespace editor
