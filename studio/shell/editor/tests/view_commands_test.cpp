/*
 * Drives a lone source view through its commands and checks the text, selection, action states and
 * stored settings that follow. Each test builds a LoneView, which shows the view, runs its initial
 * update and loads the text, then calls Run with a command id or works the edit control through
 * Scintilla messages. Prompts, settings and the printer choice come from the fake services, so a
 * test sets an answer beforehand and reads back counts or stored values afterwards. Table rows tag
 * each expectation with their description, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <Qsci/qsciprinter.h>

#include <Qsci/qscilexer.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "view_fixture.h"

namespace editor {
namespace {

using testing::LoneView;

TEST(CommentSelection, MarksTheSelectedLines) {
  // Offsets are character places; for example "a\nb\nc" with 0..3 ends on the newline after b, so
  // a and b are marked and the end moves by the two marks to 5. A selStart of -1 leaves the
  // selection unchecked.
  struct Case {
    const char* what;
    QString text;
    int anchor, caret;
    QString want;
    int selStart, selEnd;
  } cases[] = {
      {"no selection: the caret's line", "abc\ndef", 5, 5, "abc\n'def", -1, -1},
      {"two whole lines", "a\nb\nc", 0, 3, "'a\n'b\nc", 0, 5},
      {"reversed selection", "a\nb\nc", 3, 0, "'a\n'b\nc", 0, 5},
      {"ending at a line start leaves that line", "a\nb\nc", 0, 2, "'a\nb\nc", 0, 3},
      {"starting inside a line", "ab\ncd", 1, 4, "'ab\n'cd", 0, 5},
      {"inside one line", "abcd", 1, 3, "'abcd", 1, 3},
  };
  for (const Case& c : cases) {
    LoneView v(c.text);
    v.Select(c.anchor, c.caret);
    v.view->Run(CbrbView::kCommentSelection);
    EXPECT_EQ(v.control->text(), c.want) << c.what;
    if (c.selStart >= 0) {
      // min and max make the check hold whichever way the selection points, as the reversed row
      // needs.
      EXPECT_EQ(std::min(v.Anchor(), v.Caret()), c.selStart) << c.what;
      EXPECT_EQ(std::max(v.Anchor(), v.Caret()), c.selEnd) << c.what;
    }
  }
}

TEST(CommentSelection, IsUndoneInOneStepAndRefusedWhenReadOnly) {
  LoneView v("a\nb\nc\nd");
  // In "a\nb\nc\nd" offset 5 is the newline after c, so three lines are marked and d is not.
  v.Select(0, 5);
  v.view->Run(CbrbView::kCommentSelection);
  ASSERT_EQ(v.control->text(), "'a\n'b\n'c\nd");
  v.control->Undo();
  EXPECT_EQ(v.control->text(), "a\nb\nc\nd");

  // With the control read-only the same three-line selection leaves the text as it was, and the
  // fake counts each refusal as a beep.
  v.control->setReadOnly(true);
  v.Select(0, 5);
  v.view->Run(CbrbView::kCommentSelection);
  EXPECT_EQ(v.control->text(), "a\nb\nc\nd");
  EXPECT_EQ(v.fake.prompts.beeps, 3);  // one refusal per line
}

TEST(UncommentSelection, RemovesTheFirstMarkAfterBlanksOnly) {
  // Only a quote preceded by spaces or tabs is removed; "a'x" keeps its mark, and in "''x" just
  // the first of the two goes. An offset at a line start after a newline leaves that line out.
  struct Case {
    const char* what;
    QString text;
    int anchor, caret;
    QString want;
  } cases[] = {
      {"blanks before the mark stay", "   'x", 5, 5, "   x"},
      {"a letter before the mark", "a'x", 1, 1, "a'x"},
      {"a tab before the mark", "\t'x", 0, 0, "\tx"},
      {"mark at the line start", "'x\n'y", 4, 4, "'x\ny"},
      {"only the first mark", "''x", 0, 0, "'x"},
      {"selected lines", "'a\n 'b\nc", 0, 7, "a\n b\nc"},
      {"ending at a line start leaves that line", "'a\n'b\n'c", 0, 3, "a\n'b\n'c"},
  };
  for (const Case& c : cases) {
    LoneView v(c.text);
    v.Select(c.anchor, c.caret);
    v.view->Run(CbrbView::kUncommentSelection);
    EXPECT_EQ(v.control->text(), c.want) << c.what;
  }
}

TEST(UncommentSelection, UndoRestoresAllMarksAtOnce) {
  LoneView v("'a\n'b\n'c\n");
  // Offset 8 is the final newline, on the line of c, so all three marks are removed.
  v.Select(0, 8);
  v.view->Run(CbrbView::kUncommentSelection);
  ASSERT_EQ(v.control->text(), "a\nb\nc\n");
  EXPECT_EQ(std::max(v.Anchor(), v.Caret()), 5);  // the old end less the removed marks
  v.control->Undo();
  EXPECT_EQ(v.control->text(), "'a\n'b\n'c\n");
}

TEST(ViewCommands, GoToLineSelectsTheLine) {
  LoneView v("one\ntwo\nthree\n");
  // The fake prompt answers with a one-based line number, so 3 picks "three".
  v.fake.prompts.goToLine = 3;
  v.view->Run(CbrbView::kGoToLine);
  EXPECT_EQ(v.fake.prompts.goToLineCount, 4);  // the last line index + 1
  EXPECT_EQ(v.control->selectedText(), "three");

  v.fake.prompts.goToLine = 0;  // cancelled
  v.view->Run(CbrbView::kGoToLine);
  EXPECT_EQ(v.control->selectedText(), "three");

  // GoToLine takes the same one-based number as the prompt.
  v.view->GoToLine(2);
  EXPECT_EQ(v.control->selectedText(), "two");
}

TEST(ViewCommands, BookmarksToggleMoveAndClear) {
  LoneView v("l0\nl1\nl2\nl3\nl4\n");
  QAction* clear = v.view->Action(CbrbView::kClearAllBookmarks);
  // Clear All Bookmarks stays disabled until some line carries a bookmark.
  EXPECT_FALSE(clear->isEnabled());
  for (int line : {1, 3}) {
    v.control->SetCaretPosition(v.control->LineStartPosition(line));
    v.view->Run(CbrbView::kToggleBookmark);
  }
  EXPECT_TRUE(clear->isEnabled());
  const auto line = [&] { return v.control->LineOfPosition(v.Caret()); };
  v.control->SetCaretPosition(0);
  v.view->Run(CbrbView::kNextBookmark);
  EXPECT_EQ(line(), 1);
  v.view->Run(CbrbView::kNextBookmark);
  EXPECT_EQ(line(), 3);
  v.view->Run(CbrbView::kNextBookmark);  // wraps round
  EXPECT_EQ(line(), 1);
  v.view->Run(CbrbView::kPreviousBookmark);
  EXPECT_EQ(line(), 3);
  v.view->Run(CbrbView::kToggleBookmark);  // off again on line 3
  v.view->Run(CbrbView::kNextBookmark);
  EXPECT_EQ(line(), 1);
  v.view->Run(CbrbView::kClearAllBookmarks);
  EXPECT_FALSE(v.control->HasBookmarks());
  EXPECT_FALSE(clear->isEnabled());
}

TEST(ViewCommands, LineNumberCommandSwitchesTheMarginAndStoresIt) {
  LoneView v("x\n");
  // The first run turns the margin on at width 30, stores 1 and checks the action; a second run
  // sets width 0 and stores 0.
  v.view->Run(CbrbView::kLineNumber);
  EXPECT_EQ(v.control->marginWidth(CCustomEditCtrl::kLineNumberMargin), 30);
  EXPECT_EQ(v.fake.settings.Value("Preference", "Line Count"), 1);
  EXPECT_TRUE(v.view->Action(CbrbView::kLineNumber)->isChecked());
  v.view->Run(CbrbView::kLineNumber);
  EXPECT_EQ(v.control->marginWidth(CCustomEditCtrl::kLineNumberMargin), 0);
  EXPECT_EQ(v.fake.settings.Value("Preference", "Line Count"), 0);
}

TEST(ViewCommands, ContextMenuDependsOnTheSelectionMargin) {
  LoneView v("x\n");
  // Points are given in control coordinates and mapped into the view's; x 5 lies in the selection
  // margin and x 200 in the text.
  const QPoint inMargin = v.control->mapTo(v.view.get(), QPoint(5, 5));
  const QPoint inText = v.control->mapTo(v.view.get(), QPoint(200, 5));
  EXPECT_EQ(v.view->ContextMenuAt(inMargin), CbrbView::kBookmarkMenu);
  EXPECT_EQ(v.view->ContextMenuAt(inText), CbrbView::kEditMenu);
  // Once the stored selection margin is off and the preferences are applied again, a point at x 5
  // no longer counts as margin.
  v.fake.settings.Set("Preference", "Selection Margin", 0);
  v.control->ApplyEditorPreferences(false);
  EXPECT_EQ(v.view->ContextMenuAt(inMargin), CbrbView::kEditMenu);

  // A right click in the text pops up the edit menu.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(200, 5), v.control->viewport()->mapToGlobal(QPoint(200, 5)));
  QApplication::sendEvent(v.control->viewport(), &click);
  // The popped-up menu is found among the view's children by its object name.
  QMenu* shown = v.view->findChild<QMenu*>("149");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->actions().size(), 9);
  // Closing it keeps the open menu from outliving the check.
  shown->close();

  // The menu is made with no parent, so the unique_ptr owns and deletes it.
  std::unique_ptr<QMenu> menu(v.view->CreateContextMenu(CbrbView::kBookmarkMenu, nullptr));
  QStringList ids;
  for (QAction* a : menu->actions()) ids << a->objectName();
  EXPECT_EQ(ids, QStringList({"32850", "32851", "32852", "32841"}));
}

TEST(ViewOutlining, StartsOnWhateverIsStoredAndStoresTheStateAtClose) {
  LoneView v;
  v.fake.settings.Set("Preference", "Outlining", 0);
  v.Open("Sub A()\n  x = 1\nEND Sub\nx = 2\n");
  // Even with 0 stored, outlining is on once the text is opened and its enable command is
  // disabled.
  EXPECT_TRUE(v.control->OutliningEnabled());
  EXPECT_FALSE(v.view->Action(CbrbView::kEnableOutlining)->isEnabled());
  const auto level = [&](int line) {
    return v.control->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
  };
  v.control->recolor();  // lines get their fold levels as they are styled
  EXPECT_TRUE(level(0) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
  // The body line of the Sub block lies one fold level deeper than its header line.
  EXPECT_GT(level(1) & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK, level(0) & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK);

  v.view->Run(CbrbView::kToggleAllOutlining);
  EXPECT_FALSE(v.control->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1UL));
  EXPECT_TRUE(v.control->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 3UL));

  // Stopping outlining unfolds everything, drops the header flag and disables Toggle All
  // Outlining.
  v.view->Run(CbrbView::kStopOutlining);
  EXPECT_TRUE(v.control->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1UL));
  EXPECT_FALSE(level(0) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
  EXPECT_FALSE(v.view->Action(CbrbView::kToggleAllOutlining)->isEnabled());

  // Destroying the view is what writes the outlining state, which is off after the stop above.
  v.view.reset();
  EXPECT_EQ(v.fake.settings.Value("Preference", "Outlining"), 0);
}

// Lines not yet styled get their fold levels late; blocks down there fold
// all the same, one by one or all at once.
TEST(ViewOutlining, BlocksFarBelowTheStyledLinesFold) {
  QString text;
  for (int k = 0; k < 400; ++k) text += QStringLiteral("Sub S%1()\n  x = 1\nEnd Sub\n").arg(k);
  LoneView v(text);
  const auto visible = [&](int line) {
    return v.control->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)) != 0;
  };
  const int last = 399 * 3;  // the last block's first line
  v.control->foldLine(last);
  EXPECT_FALSE(visible(last + 1));
  EXPECT_TRUE(visible(last));
  // A second foldLine on the same header unfolds it again.
  v.control->foldLine(last);
  EXPECT_TRUE(visible(last + 1));

  v.view->Run(CbrbView::kToggleAllOutlining);
  // Line last - 2 is the body of the block before the last, so folding all reaches blocks beyond
  // the styled part.
  EXPECT_FALSE(visible(last - 2));
  EXPECT_FALSE(visible(last + 1));
  EXPECT_TRUE(visible(last));
}

TEST(ViewOutlining, OutlineFollowsEdits) {
  LoneView v("x = 1\n");
  v.control->insertAt("For i = 1 To 3\n  y = i\nNext\n", 1, 0);
  QApplication::processEvents();  // the outline is parsed again once the edit is done
  EXPECT_TRUE(v.control->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 1UL) &
              QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
}

TEST(ViewSettings, StringAndCommentColoursComeFromThePalette) {
  struct Case {
    // A stored -1 gives the same green as no stored value for the comment colour, and magenta for
    // the string colour.
    int string, comment;  // -2: not stored
    QColor wantString, wantComment;
  } cases[] = {
      {-1, -2, QColor(255, 0, 255), QColor(0, 128, 0)},
      {3, 7, QColor(255, 0, 0), QColor(0, 255, 255)},
      {11, -1, QColor(0, 0, 0), QColor(0, 128, 0)},  // an index past the palette is black
  };
  for (const Case& c : cases) {
    LoneView v;
    if (c.string != -2) v.fake.settings.Set("FG Color", "String", c.string);
    if (c.comment != -2) v.fake.settings.Set("FG Color", "Comment", c.comment);
    v.Open("x\n");
    const auto& blocks = v.control->Settings().colourBlocks;
    // The string block comes first and the comment block second.
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].colour, c.wantString);
    EXPECT_EQ(blocks[1].colour, c.wantComment);
  }
}

TEST(ViewCommands, FindNextAndPreviousRepeatTheLastSearch) {
  LoneView v("ab x ab y ab\n");
  EXPECT_FALSE(v.view->Action(CbrbView::kFindNext)->isEnabled());
  // The stored pattern is "AB" but the text holds "ab", so with these flags the search ignores
  // case; setting it enables Find Next.
  v.view->SetLastSearch("AB", false, true);
  EXPECT_TRUE(v.view->Action(CbrbView::kFindNext)->isEnabled());
  v.control->SetCaretPosition(1);
  // From caret 1, inside the first "ab", the next match starts at 5 and the one after at 10.
  v.view->Run(CbrbView::kFindNext);
  EXPECT_EQ(v.Anchor(), 5);
  v.view->Run(CbrbView::kFindNext);
  EXPECT_EQ(v.Anchor(), 10);
  // Searching back from the match at 10 lands on the one at 5.
  v.view->Run(CbrbView::kFindPrevious);
  EXPECT_EQ(std::min(v.Anchor(), v.Caret()), 5);
  EXPECT_TRUE(v.view->Action(CbrbView::kFindPrevious)->text().contains("Find Previous"));
}

TEST(ViewStatus, CaretPositionText) {
  LoneView v("abc\ndefg\n");
  // Line and column are zero-based here and shown one-based.
  v.control->setCursorPosition(1, 2);
  EXPECT_EQ(v.view->CaretPositionText(), "Ln 2, Col 3");
  // The column counts characters, whatever their bytes.
  const struct Case {
    QByteArray text;
    // A tab counts as one column, each two-, three- or four-byte UTF-8 sequence as one, and each
    // byte that forms no sequence as one; for example the last row's bytes 0 to 4 are five
    // columns, so Col 6.
    int caret;  // a byte place
    const char* want;
  } cases[] = {
      {"abc\ndefg\n", 0, "Ln 1, Col 1"},
      {"abc\ndefg\n", 4, "Ln 2, Col 1"},
      {"x\t= 1\n", 3, "Ln 1, Col 4"},
      {"\xc3\xa9t\xc3\xa9 = 1\n", 5, "Ln 1, Col 4"},
      {"a\n\xe4\xb8\xad\xe6\x96\x87x\n", 9, "Ln 2, Col 4"},
      {"\xf0\x9f\x98\x80 x\n", 5, "Ln 1, Col 3"},
      {"ab\xff\xfe cd\n", 5, "Ln 1, Col 6"},
  };
  for (const Case& c : cases) {
    // SCI_SETTEXT hands raw bytes to the control, so the invalid sequence of the last row reaches
    // it unchanged.
    v.control->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, c.text.constData());
    v.control->SetCaretPosition(c.caret);
    EXPECT_EQ(v.view->CaretPositionText(), c.want) << c.text.toStdString();
  }
}

TEST(ViewStatus, EachCaretMoveIsToldOnce) {
  LoneView v("abc\ndefg\n");
  QStringList told;
  QObject::connect(v.view.get(), &CbrbView::caretPositionChanged, [&](const QString& text) { told << text; });
  // Repainting and handling pending events gives any queued caret report its chance to arrive
  // before a check.
  const auto settle = [&] {
    v.control->viewport()->repaint();
    QApplication::processEvents();
  };
  settle();
  // Reports from building and first showing the view are dropped, so only the moves below are
  // counted.
  told.clear();
  v.control->SetCaretPosition(6);
  settle();
  EXPECT_EQ(told, QStringList{"Ln 2, Col 3"});
  settle();
  EXPECT_EQ(told.size(), 1);  // no move, nothing told
  QTest::keyClicks(v.control, "xy");
  settle();
  EXPECT_EQ(told.last(), "Ln 2, Col 5");
  v.control->SetCaretPosition(0);
  settle();
  EXPECT_EQ(told.last(), "Ln 1, Col 1");
}

TEST(ViewPrinting, PrintsToPdfAndPreviewSetsItsFlagsOnlyWhileItRuns) {
  LoneView v("Sub Main()\n  x = \"text\" ' note\nEND Sub\n");
  QTemporaryDir dir;
  const QString pdf = dir.filePath("out.pdf");
  // The fake printer dialog points the job at a PDF file and accepts, so printing runs with no
  // dialog.
  v.fake.prompts.choosePrinter = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  v.view->Run(CbrbView::kPrint);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
  // More than 500 bytes means more than a bare header was written.
  EXPECT_GT(file.size(), 500);
  // The screen font is back once the job is done.
  EXPECT_EQ(v.control->lexer()->font(0).family(), v.fake.settings.EditorFont().family());

  bool flagsDuringPreview = false;
  int pagesPainted = 0;
  v.fake.prompts.preview = [&](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    // Both flags are sampled inside the preview hook, while the preview runs.
    flagsDuringPreview = v.view->PrintPreviewActive() && v.control->IsPrintPreview();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("preview.pdf"));
    paint(printer);
    ++pagesPainted;
  };
  v.view->Run(CbrbView::kPrintPreview);
  EXPECT_TRUE(flagsDuringPreview);
  // The hook runs once per preview command, and both flags are cleared again after it returns.
  EXPECT_EQ(pagesPainted, 1);
  EXPECT_FALSE(v.view->PrintPreviewActive());
  EXPECT_FALSE(v.control->IsPrintPreview());
}

}  // namespace
}  // namespace editor
