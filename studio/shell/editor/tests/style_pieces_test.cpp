/*
 * Checks how the editor control splits long runs of one style into short pieces of twin styles.
 * StylesOf and LongestRun read back the style byte at each position and measure its longest run of
 * one value. Every case builds its own LoneView, switches it to BrisBasic and colourises the whole
 * text before reading. The tests check that pieces stay short, read as their class and never split
 * a UTF-8 character, that an edit restyles only the pieces near it, and that every twin matches
 * its class in each state of the control.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTest>
#include <functional>

#include "source_lexer.h"
#include "style_pieces.h"
#include "view_fixture.h"

namespace editor {
namespace {

using testing::LoneView;

// The control caches the measured widths of short runs of one style only, so
// a long string or comment is styled as short pieces that look the same.
QByteArray StylesOf(CCustomEditCtrl& control, int from, int to) {
  // Positions are bytes, so a character of several UTF-8 bytes gives one style byte per byte.
  QByteArray styles;
  for (int p = from; p < to; ++p)
    styles += static_cast<char>(control.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(p)));
  return styles;
}

int LongestRun(const QByteArray& styles) {
  int longest = 0;
  // The run restarts at 1 whenever the style changes; an empty range gives 0.
  for (int i = 0, run = 0; i < styles.size(); ++i) {
    run = i > 0 && styles[i] == styles[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(EditControlStylePieces, ALongStringOrCommentIsStyledInShortRuns) {
  const QByteArray words = "some words, digits 0123456789 and ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  // A letter at every seventh byte of 'q's (byte 7 becomes 'h'), so nothing can be split at a
  // blank.
  QByteArray noBlanks(3000, 'q');
  for (int i = 0; i < noBlanks.size(); i += 7) noBlanks[i] = static_cast<char>('a' + i % 26);
  const int string = SourceLexer::kFirstBlockStyle, comment = SourceLexer::kFirstBlockStyle + 1;
  const struct Case {
    const char* what;
    QByteArray before, body, after;
    int style;  // the class of the body
    // The opening quote, or the comment's "' ", takes the body's class, so the range starts that
    // many bytes before the body.
    int opening;  // bytes of `before` in that class
  } cases[] = {
      {"a string of words", "x = \"", words.repeated(60), "\" + y", string, 1},
      {"a string without blanks", "x = \"", noBlanks, "\"", string, 1},
      {"one letter over and over", "x = \"", QByteArray(3000, 'w'), "\"", string, 1},
      {"a comment", "x = 1 ' ", words.repeated(60), "", comment, 2},
      {"a comment of wide characters", "' ", QString(1000, QChar(0x4E2D)).toUtf8(), "", comment, 2},
      {"plain words", "x = ", QByteArray("lorem ipsum dolor sit amet ").repeated(100), "", SourceLexer::kPlainStyle, 0},
      {"one plain word", "x = ", noBlanks, "", SourceLexer::kPlainStyle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoneView v(QString::fromUtf8(c.before + c.body + c.after + "\nNext\n"));
    v.control->SetBrisBasic(true);
    v.control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const int from = static_cast<int>(c.before.size()) - c.opening;
    const int to = static_cast<int>(c.before.size() + c.body.size());
    const QByteArray styles = StylesOf(*v.control, from, to);
    // The shown code relies on kLongRun and StyleClass to group twins, so any split must stay
    // under that limit while every byte still reads as the body's class.
    EXPECT_LT(LongestRun(styles), kLongRun);
    for (int i = 0; i < styles.size(); ++i) {
      ASSERT_EQ(StyleClass(static_cast<unsigned char>(styles[i])), c.style) << "at " << from + i;
    }
    // A run never ends inside a character.
    for (int i = 1; i < styles.size(); ++i) {
      // A piece may only start on a lead byte. For U+4E2D (bytes E4 B8 AD), a start at B8 or AD
      // would give 0x80 after the mask.
      if (styles[i] != styles[i - 1]) {
        const auto next = static_cast<unsigned char>(v.control->SendScintilla(
            QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(from + i)));
        EXPECT_NE(next & 0xC0, 0x80) << "at " << from + i;
      }
    }
  }
}

// The pieces of a run follow from its text: an edit in a long string leaves
// the styles of the text a few pieces away from it as they were, so the
// control finds those pieces measured already.
TEST(EditControlStylePieces, AnEditChangesOnlyThePiecesAroundIt) {
  QByteArray body;
  for (int k = 0; body.size() < 6000; ++k) body += "text " + QByteArray::number(k * 7919 % 10007) + "; ";
  const QByteArray before = "x = \"";
  const struct Case {
    const char* what;
    int at;  // in the string
    QByteArray typed;
    bool deleted;
  } cases[] = {{"a letter", 3000, "q", false}, {"a blank", 3001, " ", false},
               {"a word", 1500, "many more words ", false}, {"a deleted letter", 4000, "x", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoneView v(QString::fromUtf8(before + body + "\"\n"));
    v.control->SetBrisBasic(true);
    v.control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const int at = static_cast<int>(before.size()) + c.at;
    const int end = static_cast<int>(before.size() + body.size());
    const QByteArray old = StylesOf(*v.control, 0, end);
    // The deletion removes one byte at `at`; `typed` is not used in that case.
    if (c.deleted) {
      v.control->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), 1L);
    } else {
      v.control->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), c.typed.constData());
    }
    v.control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // Example for "a word": at is 5 + 1500 = 1505 and 16 bytes are typed. The tail of `now` from
    // 1621 must equal the tail of `old` from 1605.
    const int shift = c.deleted ? -1 : static_cast<int>(c.typed.size());
    const QByteArray now = StylesOf(*v.control, 0, end + shift);
    // Only 100 bytes on each side of the edit may take new pieces; everything else must keep its
    // styles byte for byte.
    EXPECT_EQ(now.first(at - 100), old.first(at - 100));
    EXPECT_EQ(now.sliced(at + shift + 100), old.sliced(at + 100));
  }
}

// Whatever reads a style takes a twin for its class, and a twin looks like
// its class in every state of the control.
TEST(EditControlStylePieces, ATwinIsReadAsItsClass) {
  QByteArray comment = "' see http://example.org/page here";
  while (comment.size() < 400) comment += " and so on";
  LoneView v(QString::fromUtf8("x = \"" + QByteArray(300, 's') + " Abs\"\n" + comment + "\n"));
  CCustomEditCtrl& c = *v.control;
  auto* lexer = static_cast<SourceLexer*>(c.lexer());
  // The test needs at least the string and comment blocks.
  const int blocks = static_cast<int>(lexer->ColourBlocks().size());
  ASSERT_GE(blocks, 2);

  const auto send = [&](unsigned int message, int style) {
    return c.SendScintilla(message, static_cast<unsigned long>(style), 0L);
  };
  const auto fontName = [&](int style) {
    // SCI_STYLEGETFONT writes into the buffer; the name ends at the first zero byte.
    QByteArray name(256, '\0');
    c.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style), name.data());
    return QByteArray(name.constData());
  };
  const unsigned int looks[] = {QsciScintillaBase::SCI_STYLEGETFORE,      QsciScintillaBase::SCI_STYLEGETBACK,
                                QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, QsciScintillaBase::SCI_STYLEGETWEIGHT,
                                QsciScintillaBase::SCI_STYLEGETITALIC,    QsciScintillaBase::SCI_STYLEGETUNDERLINE,
                                QsciScintillaBase::SCI_STYLEGETEOLFILLED, QsciScintillaBase::SCI_STYLEGETCHARACTERSET,
                                QsciScintillaBase::SCI_STYLEGETCASE,      QsciScintillaBase::SCI_STYLEGETVISIBLE,
                                QsciScintillaBase::SCI_STYLEGETHOTSPOT};
  const auto sameLooks = [&](const char* state) {
    // Block -1 stands for the plain style, so plain text and each colour block get checked.
    for (int block = -1; block < blocks; ++block) {
      const int style = block < 0 ? SourceLexer::kPlainStyle : SourceLexer::kFirstBlockStyle + block;
      // Twins are numbered from 1 to kTwins.
      for (int n = 1; n <= kTwins; ++n) {
        const int twin = TwinOf(style, n);
        SCOPED_TRACE(::testing::Message() << state << ", style " << style << ", twin " << twin);
        EXPECT_EQ(StyleClass(twin), style);
        EXPECT_EQ(lexer->description(twin), lexer->description(style));
        EXPECT_EQ(lexer->color(twin), lexer->color(style));
        EXPECT_EQ(lexer->paper(twin), lexer->paper(style));
        EXPECT_EQ(lexer->font(twin), lexer->font(style));
        for (const unsigned int look : looks) EXPECT_EQ(send(look, twin), send(look, style)) << "message " << look;
        EXPECT_EQ(fontName(twin), fontName(style));
      }
    }
  };
  const struct State {
    const char* what;
    std::function<void()> enter;
  } states[] = {
      {"as opened", [] {}},
      {"a BrisBASIC source", [&] { c.SetBrisBasic(true); }},
      {"print preview", [&] { c.SetPrintPreview(true); }},
      {"printing", [&] { c.SetPrinting(true); }},
      {"back on screen", [&] { c.SetPrinting(false); c.SetPrintPreview(false); }},
      {"another font", [&] { c.SetScreenFont(QFont(QStringLiteral("DejaVu Serif"), 15, QFont::Bold, true)); }},
      {"other block colours", [&] {
         // New block colours are set in the settings and only take effect after OnInitialUpdate.
         // The assertion below shows the string colour really changed, so the twins were brought
         // along with it.
         v.fake.settings.Set(QStringLiteral("FG Color"), QStringLiteral("String"), 4);
         v.fake.settings.Set(QStringLiteral("FG Color"), QStringLiteral("Comment"), 5);
         v.view->OnInitialUpdate();
         ASSERT_NE(lexer->color(SourceLexer::kFirstBlockStyle), QColor(255, 0, 255));
       }},
  };
  // States build on each other in order: "back on screen" leaves print preview and printing, and
  // the font and colour changes come after that.
  for (const State& state : states) {
    state.enter();
    sameLooks(state.what);
  }

  // Readers of the styles in the text.
  c.SetBrisBasic(true);
  c.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  const QString text = c.text();
  const int link = static_cast<int>(text.indexOf("http://")) + 3;
  EXPECT_EQ(c.HyperlinkAt(link), "http://example.org/page");
  EXPECT_NE(StyleClass(static_cast<int>(send(QsciScintillaBase::SCI_GETSTYLEAT, link - 5))), SourceLexer::kPlainStyle);
  // The keyword case stays out of a string.
  const int inString = static_cast<int>(text.indexOf(" Abs")) + 4;
  // The caret is right after "Abs", in front of the closing quote. A typed " abs " outside a
  // string would become "Abs".
  c.SetCaretPosition(inString);
  QTest::keyClicks(&c, " abs ");
  EXPECT_TRUE(c.text().contains(" Abs abs \""));
}

}  // namespace
}  // namespace editor
