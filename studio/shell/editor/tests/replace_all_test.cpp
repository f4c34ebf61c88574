// Replace All: the text it leaves, as a plain replacement of the same places
// gives it; one change, however many places; keyword case at every place;
// bookmarks kept; a long text shows that the work goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <random>

#include "keyword_tables.h"
#include "view_fixture.h"

namespace editor {
namespace {

SearchRequest Request(const QString& text, const QString& replacement, bool matchCase = false, bool wholeWord = false) {
  SearchRequest r;
  r.text = text;
  r.replacement = replacement;
  r.matchCase = matchCase;
  r.wholeWord = wholeWord;
  return r;
}

// The control's word classes under the editor's delimiters, as whole-word
// search sees them: a word starts and ends where the class changes, at a
// word or a punctuation character.
enum class Class { kSpace, kLineEnd, kWord, kPunctuation };
Class ClassOf(QChar c) {
  if (c == u'\n') return Class::kLineEnd;
  if (c == u' ') return Class::kSpace;
  if (c == u'+') return Class::kPunctuation;
  return Class::kWord;  // letters, '.', 'é'
}

// The plain replacement: places looked for from the left in the text as it
// was, each taken whole and never overlapping the one before.
QString Reference(const QString& text, const SearchRequest& r, int* count) {
  const qsizetype n = text.size(), m = r.text.size();
  const auto isStart = [&](qsizetype i) {
    if (i >= n) return false;
    if (i == 0) return true;
    const Class at = ClassOf(text[i]), before = ClassOf(text[i - 1]);
    return (at == Class::kWord || at == Class::kPunctuation) && at != before;
  };
  const auto isEnd = [&](qsizetype i) {
    if (i <= 0) return false;
    if (i == n) return true;
    const Class at = ClassOf(text[i]), before = ClassOf(text[i - 1]);
    return (before == Class::kWord || before == Class::kPunctuation) && at != before;
  };
  QString out;
  *count = 0;
  for (qsizetype i = 0; i < n;) {
    const bool same = i + m <= n && QStringView(text).sliced(i, m).compare(r.text, r.matchCase ? Qt::CaseSensitive
                                                                                                : Qt::CaseInsensitive) == 0;
    if (same && (!r.wholeWord || (isStart(i) && isEnd(i + m)))) {
      out += r.replacement;
      i += m;
      ++*count;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Generated texts and searches over a small alphabet of words, blanks, line
// ends and punctuation: Replace All leaves what the plain replacement does,
// says so when there is nothing, and one undo gives the text back.
TEST(ReplaceAll, LeavesWhatAPlainReplacementOfTheSamePlacesLeaves) {
  std::mt19937 random(121);
  const QString alphabet = QStringLiteral("aabbAB  +.\n\u00e9");
  const auto pick = [&](int most) {
    QString s;
    const int length = std::uniform_int_distribution<int>(0, most)(random);
    for (int i = 0; i < length; ++i) s += alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random)];
    return s;
  };
  testing::LoneView v;
  int withPlaces = 0, refusedByCase = 0, refusedByWord = 0, emptied = 0;
  for (int round = 0; round < 600; ++round) {
    const QString text = pick(40);
    QString what = pick(3);
    if (what.isEmpty()) what = QStringLiteral("a");
    SearchRequest r = Request(what, round % 5 == 0 ? what + what : pick(4), round % 2 == 1, round % 4 >= 2);
    int count = 0;
    const QString want = Reference(text, r, &count);
    int loose = 0;
    Reference(text, Request(r.text, r.replacement), &loose);
    withPlaces += count > 0;
    refusedByCase += r.matchCase && !r.wholeWord && loose > count;
    refusedByWord += r.wholeWord && !r.matchCase && loose > count;
    emptied += count > 0 && want.isEmpty();

    v.control->setText(text);
    v.control->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    v.fake.prompts.messages.clear();
    v.view->ReplaceAll(r);
    const std::string trace = "text \"" + text.toStdString() + "\" what \"" + r.text.toStdString() + "\" by \"" +
                              r.replacement.toStdString() + "\" case " + std::to_string(r.matchCase) + " word " +
                              std::to_string(r.wholeWord);
    ASSERT_EQ(v.control->text(), want) << trace;
    ASSERT_EQ(v.fake.prompts.messages.size(), count == 0 ? 1 : 0) << trace;
    v.control->Undo();
    ASSERT_EQ(v.control->text(), text) << trace;
  }
  // Both sides were met: places replaced, and places that case or whole
  // words kept out, and texts left empty.
  EXPECT_GT(withPlaces, 200);
  EXPECT_GT(refusedByCase, 10);
  EXPECT_GT(refusedByWord, 10);
  EXPECT_GT(emptied, 0);
}

// However many places, the control is told of one deletion and one
// insertion: the work grows with the text, never with places times text.
TEST(ReplaceAll, IsOneChangeWhateverTheNumberOfPlaces) {
  for (const int lines : {10, 10000}) {
    QString text;
    for (int i = 0; i < lines; ++i) text += QStringLiteral("tally = tally + %1\n").arg(i);
    testing::LoneView v(text);
    int inserted = 0, deleted = 0;
    QObject::connect(v.control, &QsciScintillaBase::SCN_MODIFIED,
                     [&](int, int type, const char*, int, int, int, int, int, int, int) {
                       inserted += (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) != 0;
                       deleted += (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) != 0;
                     });
    v.view->ReplaceAll(Request("tally", "count"));
    QApplication::processEvents();
    EXPECT_EQ(v.control->text().count(QStringLiteral("count")), 2 * lines);
    EXPECT_EQ(inserted, 1) << lines;
    EXPECT_EQ(deleted, 1) << lines;
  }
}

// In a BrisBASIC source each replacement takes its case as a typed word
// does, all in the one undo step; strings and comments keep theirs.
TEST(ReplaceAll, EveryReplacementTakesItsKeywordCase) {
  struct Case {
    const char* text;
    const char* what;
    const char* by;
    const char* want;
  } cases[] = {
      {"tally = tally + 1\n", "tally", "count", "Count = Count + 1\n"},
      {"x = \"tally\" + tally\n", "tally", "abs", "x = \"abs\" + Abs\n"},
      {"tally = 1 ' tally\n", "tally", "abs", "Abs = 1 ' abs\n"},
      {"print fmt x\n", "fmt", "%dec5", "print %DEC5 x\n"},
      {"xabs(1)\nxabs(2)\n", "x", "", "Abs(1)\nAbs(2)\n"},
      {"tally\n", "tally", "counter", "counter\n"},
  };
  for (const Case& c : cases) {
    testing::LoneView v(QString::fromUtf8(c.text));
    v.control->SetBrisBasic(true);
    v.view->ReplaceAll(Request(c.what, c.by));
    QApplication::processEvents();  // a correction left for later would come now
    EXPECT_EQ(v.control->text(), c.want) << c.text;
    v.control->Undo();
    EXPECT_EQ(v.control->text(), c.text) << c.text;
  }
  // Each of many places, not only the first or the last.
  QString many, corrected;
  for (int i = 0; i < 3000; ++i) {
    many += QStringLiteral("x%1 = tally\n").arg(i);
    corrected += QStringLiteral("x%1 = Count\n").arg(i);
  }
  testing::LoneView v(many);
  v.control->SetBrisBasic(true);
  v.view->ReplaceAll(Request("tally", "count"));
  QApplication::processEvents();
  EXPECT_EQ(v.control->text(), corrected);
}

// Bookmarks stay on their lines, also below a replacement that adds lines.
TEST(ReplaceAll, BookmarksStayWithTheirLines) {
  testing::LoneView v(QStringLiteral("a\nb a\nc\na d\ne\n"));
  for (int line : {1, 2, 4}) {
    v.control->GoToLine(line + 1);
    v.control->ToggleBookmark();
  }
  v.view->ReplaceAll(Request("a", "a\nz"));
  ASSERT_EQ(v.control->text(), "a\nz\nb a\nz\nc\na\nz d\ne\n");
  QList<int> marked;
  for (int line = 0; line < v.control->lines(); ++line)
    if (v.control->markersAtLine(line) & (1 << CCustomEditCtrl::kBookmarkMarker)) marked << line;
  EXPECT_EQ(marked, (QList<int>{2, 4, 7}));  // "b a", "c", "e"
}

// A long text is replaced under the wait box, which counts the places as
// they are found and closes at the end; a short one shows no box.
TEST(ReplaceAll, ALongTextShowsThatTheWorkGoesOn) {
  QString text;
  while (text.size() <= CbrbView::kCountedReplaceBytes) text += QStringLiteral("tally = tally + 1\n");
  const int places = 2 * static_cast<int>(text.count(u'\n'));
  testing::LoneView v(text);
  v.view->ReplaceAll(Request("tally", "count"));
  ASSERT_FALSE(v.fake.prompts.work.isEmpty());
  EXPECT_EQ(v.fake.prompts.work.first(), "Replacing...");
  EXPECT_TRUE(v.fake.prompts.work.contains(QStringLiteral("Replacing... %1 found").arg(CCustomEditCtrl::kPlacesPerCount)))
      << v.fake.prompts.work.join('|').toStdString();
  EXPECT_EQ(v.fake.prompts.work.size(), 1 + places / CCustomEditCtrl::kPlacesPerCount);
  EXPECT_EQ(v.fake.prompts.workEnded, 1);
  EXPECT_EQ(v.control->text().count(QStringLiteral("count")), places);

  testing::LoneView small(QStringLiteral("tally = tally + 1\n"));
  small.view->ReplaceAll(Request("tally", "count"));
  EXPECT_TRUE(small.fake.prompts.work.isEmpty());
  EXPECT_EQ(small.fake.prompts.workEnded, 0);
}

}  // namespace
}  // namespace editor
