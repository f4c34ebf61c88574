/*
 * Tests BrisBASIC keyword support in the source view: the number and format-word checks, the
 * keyword table and its loading from Keyword.bin, case correction while typing, and lexer styles.
 * The style tests include restyling after an edit deep in a long text. Most tests use a LoneView
 * in BrisBASIC mode, and those that depend on deferred work run processEvents before checking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "catalog/ex_ptr_list.h"

#include "keyword_tables.h"
#include "source_lexer.h"
#include "view_fixture.h"

namespace editor {
namespace {

// A view on a BrisBASIC source without a document around it.
struct LoneView : testing::LoneView {
  // BrisBASIC mode is switched on and the text recoloured at once, so styles and case correction
  // apply from the first check.
  explicit LoneView(const QString& text = {}) : testing::LoneView(text) {
    control->SetBrisBasic(true);
    control->recolor();
  }
};

// Lets failure messages show QString values as text.
std::ostream& operator<<(std::ostream& out, const QString& s) { return out << s.toStdString(); }

TEST(SourceNumbers, NotationsAndTheirLimits) {
  struct Case {
    const char* text;
    bool minus;
    bool want;
  } cases[] = {
      {"12", false, true},    {"1.5", false, true},  {"&HFF", false, true}, {"&h1a", false, true},
      {"&O17", false, true},  {"&B101", false, true}, {"&12", false, true},  {"&", false, true},
      {"&H", false, true},    {"1.2.3", false, false}, {"&H1.5", false, false}, {"1e5", false, false},
      {"5-", true, false},    {"-5", true, true},    {"-5", false, false},  {"&O8", false, false},
      {"&B2", false, false},  {"&H1G", false, false}, {"1&", false, false},
  };
  // Accepted forms are a decimal with at most one dot, or & with an optional H, O or B and digits
  // of that base; the bare prefixes & and &H also pass. Exponents, a fraction after &H and a
  // trailing & fail, and a minus sign passes only in front and only when minus is true.
  for (const Case& c : cases) EXPECT_EQ(IsSourceNumber(c.text, c.minus), c.want) << c.text;
}

TEST(FormatWords, WidthsAfterTerminalAndFormatWords) {
  const KeywordTables tables;
  struct Case {
    const char* word;
    bool want;
  } cases[] = {{"%DEC5", true}, {"%decl5", true}, {"%HEXR8", true}, {"CSRX10", true}, {"%STR", true},
               {"%DECX", false}, {"%DEC-1", false}, {"15", true},   {"&hff", true},  {"l5", true},
               {"r12", true},   {"%DECL", false}, {"tabl", false}, {"abs", false}};
  // Accepted forms are %DEC, %HEX or CSRX with an optional L or R and a width, %STR alone, bare
  // numbers, and L or R with a width. %DECL without a width, a letter or negative width, and
  // ordinary words fail.
  for (const Case& c : cases) EXPECT_EQ(tables.IsFormatWord(c.word), c.want) << c.word;
}

TEST(KeywordTable, ReplacedRowsAreBoundedAndCut) {
  KeywordTables tables;
  EXPECT_GE(tables.FindKeyword("abs"), 0);
  tables.ReplaceKeywords({});  // an empty file keeps the built-in rows
  EXPECT_GE(tables.FindKeyword("Xor"), 0);
  QStringList many;
  // The list holds more words than the table keeps. Only the first kKeywordRows are kept, each at
  // its list position, and the built-in rows are gone.
  for (int i = 0; i < 1100; ++i) many << QStringLiteral("Word%1").arg(i);
  many[3] = QString(80, QLatin1Char('k'));
  tables.ReplaceKeywords(many);
  EXPECT_EQ(tables.Keywords().size(), size_t(KeywordTables::kKeywordRows));
  EXPECT_EQ(tables.FindKeyword("abs"), -1);
  // Lookup ignores case, so word1023 finds Word1023.
  EXPECT_EQ(tables.FindKeyword("word1023"), 1023);
  EXPECT_EQ(tables.FindKeyword("Word1024"), -1);
  EXPECT_EQ(tables.Keywords()[3].key.size(), KeywordTables::kMaxKeywordLength);
  // second holds the upper-case form of the word.
  EXPECT_EQ(tables.Keywords()[0].second, "WORD0");
}

TEST(KeywordTable, LoadsTheKeywordFileOrKeepsItsRows) {
  QTemporaryDir dir;
  KeywordTables tables;
  // The result is the number of rows read, and 0 leaves the built-in rows in place.
  EXPECT_EQ(LoadKeywordTable(dir.path(), tables), 0);  // no file: the built-in rows stay
  EXPECT_GE(tables.FindKeyword("Pulsein"), 0);
  catalog::CExPtrList list;
  list.listType = catalog::kKeywordList;
  list.path = (dir.path() + "/Keyword.bin").toStdString();
  ASSERT_EQ(catalog::SaveListFile(list), 1);
  EXPECT_EQ(LoadKeywordTable(dir.path(), tables), 0);  // an empty file too
  EXPECT_GE(tables.FindKeyword("Pulsein"), 0);
  list.Append(catalog::TextRecord{u"Lcd"});
  list.Append(catalog::TextRecord{u"Abs"});
  ASSERT_EQ(catalog::SaveListFile(list), 1);
  // The two records replace the whole table: Lcd is row 0, Abs is row 1, and the built-in Pulsein
  // is no longer found.
  EXPECT_EQ(LoadKeywordTable(dir.path(), tables), 2);
  EXPECT_EQ(tables.FindKeyword("LCD"), 0);
  EXPECT_EQ(tables.FindKeyword("Pulsein"), -1);
  EXPECT_EQ(tables.Keywords()[1].second, "ABS");
}

TEST(KeywordTable, BuiltKeywordFileHoldsTheModuleNames) {
  // BRIS_STAGE must name the directory holding the built Keyword.bin; when it is unset the test
  // fails rather than skips.
  const QString stage = qEnvironmentVariable("BRIS_STAGE");
  ASSERT_FALSE(stage.isEmpty());
  KeywordTables tables;
  const int rows = LoadKeywordTable(stage, tables);
  EXPECT_GT(rows, 290);
  EXPECT_LE(rows, KeywordTables::kKeywordRows);
  EXPECT_EQ(tables.FindKeyword("ABS"), 0);
  EXPECT_GE(tables.FindKeyword("Lcd"), 0);
  EXPECT_GE(tables.FindKeyword("Servo16"), 0);
}

// Types into a fresh BrisBASIC source view, key by key, as the user does.
QString TypeInto(const QString& keys, bool parser = true) {
  LoneView v;
  if (!parser) {
    v.fake.settings.Set("Preference", "QL Parser", 0);
    v.control->ApplyEditorPreferences(false);
  }
  QTest::keyClicks(v.control, keys);
  QApplication::processEvents();
  return v.control->text();
}

TEST(CaseCorrection, TypingSequences) {
  struct Case {
    const char* keys;
    const char* want;
  } cases[] = {
      {"abs", "Abs"},          {"abs(", "Abs("},          {"abso", "abso"},
      {"else", "Else"},        {"elsei", "elsei"},        {"elseif", "Elseif"},
      {"cls", "CLS"},          {"clsx", "clsx"},          {"tab", "TAB"},
      {"tabl", "tabl"},        {"table", "table"},        {"cr", "CR"},
      {"create", "create"},    {"%dec", "%DEC"},          {"%dec5", "%DEC5"},
      {"&h", "&H"},            {"&hf", "&HF"},            {"&hff", "&HFF"},
      {"l5", "L5"},            {"x = abs(y)", "x = Abs(y)"},
      {"print \"abs", "print \"abs"}, {"x = 1 ' abs", "x = 1 ' abs"},
  };
  // A completed keyword takes its table casing (Abs, CLS, TAB). The correction is taken back when
  // more letters make the word no keyword, as abso, tabl and create show. Words inside a string or
  // after a comment mark stay as typed.
  for (const Case& c : cases) EXPECT_EQ(TypeInto(c.keys), c.want) << c.keys;
  EXPECT_EQ(TypeInto("abs(", false), "abs(");
}

TEST(CaseCorrection, IsOneUndoStepAndUndoNeverCorrects) {
  LoneView v;
  QTest::keyClicks(v.control, "abs");
  ASSERT_EQ(v.control->text(), "Abs");
  // Undo removes only the correction, leaving the typed abs, and does not set off a new
  // correction; Redo brings Abs back.
  v.control->Undo();
  QApplication::processEvents();
  EXPECT_EQ(v.control->text(), "abs");
  v.control->Redo();
  QApplication::processEvents();
  EXPECT_EQ(v.control->text(), "Abs");
}

TEST(CaseCorrection, PastedKeywordIsCorrectedOnceTheChangeIsDone) {
  LoneView v;
  v.control->insert("goto");
  EXPECT_EQ(v.control->text(), "goto");  // never inside the change notice
  QApplication::processEvents();
  EXPECT_EQ(v.control->text(), "Goto");
}

TEST(KeywordColours, WordsTakeTheirStyles) {
  // Each word is found by its first occurrence. "%DECL " with its space matches only the bare
  // %DECL, because %DECL5 has a 5 after it, and the first abs is the bare word, not the quoted
  // one.
  LoneView v("x = &H1F + &H1G %DECL5 %DEC5 %DECL abs port.pin 1.5 \"abs\"");
  v.control->recolor();
  const QString text = v.control->text();
  const auto styleOf = [&](const char* word) {
    const int at = static_cast<int>(text.indexOf(QLatin1String(word)));
    return static_cast<int>(v.control->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
  };
  EXPECT_EQ(styleOf("&H1F"), SourceLexer::kNumberStyle);
  // &H1G is not a valid number, so it stays plain.
  EXPECT_EQ(styleOf("&H1G"), SourceLexer::kPlainStyle);
  EXPECT_EQ(styleOf("%DECL5"), SourceLexer::kKeywordStyle);
  EXPECT_EQ(styleOf("%DEC5"), SourceLexer::kKeywordStyle);
  EXPECT_EQ(styleOf("%DECL "), SourceLexer::kPlainStyle);
  EXPECT_EQ(styleOf("abs"), SourceLexer::kKeywordStyle);
  EXPECT_EQ(styleOf("port.pin"), SourceLexer::kPlainStyle);
  EXPECT_EQ(styleOf("1.5"), SourceLexer::kNumberStyle);
  EXPECT_NE(styleOf("\"abs"), SourceLexer::kKeywordStyle);
}

TEST(KeywordColours, PrintPreviewAndParserOff) {
  LoneView v("abs 12 x");
  QsciLexer* lexer = v.control->lexer();
  // Print preview uses fixed colours on white, whatever the settings say.
  v.control->SetPrintPreview(true);
  EXPECT_EQ(lexer->color(SourceLexer::kKeywordStyle), QColor(0, 0, 255));
  EXPECT_EQ(lexer->color(SourceLexer::kNumberStyle), QColor(255, 0, 0));
  EXPECT_EQ(lexer->color(SourceLexer::kPlainStyle), QColor(Qt::black));
  EXPECT_EQ(lexer->paper(SourceLexer::kKeywordStyle), QColor(Qt::white));
  v.control->SetPrintPreview(false);
  v.fake.settings.Set("Preference", "QL Parser", 0);
  v.control->ApplyEditorPreferences(false);
  EXPECT_EQ(lexer->color(SourceLexer::kKeywordStyle), lexer->color(SourceLexer::kPlainStyle));
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

// Typing in the middle of a long text: only the lines drawn are styled, and
// an opened quote colours its own line to the end, a closed one gives the
// rest back its colours.
TEST(KeywordColours, EditInTheMiddleOfALongTextRestylesItsLine) {
  QString text;
  // Each line is x = abs(1) ' note, with abs at column 4, the 1 at column 8 and the apostrophe at
  // column 11.
  for (int i = 0; i < 3000; ++i) text += "x = abs(1) ' note\n";
  LoneView v(text);
  const int line = 1500;
  v.control->GoToLine(line + 1);
  // Drawing the window makes the control ask for the styles of what it shows.
  const auto style = [&](int l, int column) {
    // Rows here count from zero, one less than the GoToLine argument. grab paints the control, so
    // the rows on screen are styled before the style is read.
    const int at = v.control->LineStartPosition(l) + column;
    v.control->grab();
    return static_cast<int>(v.control->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
  };
  // The first block style belongs to the string colour block and the next to the comment block.
  const int string = SourceLexer::kFirstBlockStyle, comment = SourceLexer::kFirstBlockStyle + 1;
  EXPECT_EQ(style(line, 4), SourceLexer::kKeywordStyle);

  v.control->insertAt("\"", line, 4);  // x = "abs(1) ' note
  EXPECT_EQ(style(line, 5), string);
  EXPECT_LT(v.control->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED),
            v.control->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));  // the lines below were not styled again
  EXPECT_EQ(style(line, 14), string);  // the apostrophe is inside the string
  EXPECT_EQ(style(line + 1, 4), SourceLexer::kKeywordStyle);
  EXPECT_EQ(style(line + 1, 12), comment);

  // The second quote, at column 8, closes the string. The 1 at column 10 is a number again, and
  // the apostrophe, now at column 13, starts a comment again.
  v.control->insertAt("\"", line, 8);  // x = "abs"(1) ' note
  EXPECT_EQ(style(line, 5), string);
  EXPECT_EQ(style(line, 10), SourceLexer::kNumberStyle);
  EXPECT_EQ(style(line, 14), comment);

  // The higher offset is deleted first, so the quote at column 4 keeps its offset for the second
  // deletion and the line returns to its first text.
  v.control->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(v.control->LineStartPosition(line) + 8), 1L);
  v.control->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(v.control->LineStartPosition(line) + 4), 1L);
  EXPECT_EQ(style(line, 4), SourceLexer::kKeywordStyle);
  EXPECT_EQ(style(line, 8), SourceLexer::kNumberStyle);

  // Far below, once scrolled there, the lines have their colours too.
  v.control->GoToLine(2990);
  EXPECT_EQ(style(2989, 4), SourceLexer::kKeywordStyle);
  EXPECT_EQ(style(2989, 12), comment);
}

}  // namespace
}  // namespace editor
