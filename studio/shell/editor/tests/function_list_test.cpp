/*
 * Tests the function list. The scanners pick declaring lines out of a BrisBASIC source, given
 * either as lines or as UTF-8 bytes. The CFunctionListView pane fills its list from a view and
 * moves the caret when a row is clicked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "function_list.h"
#include "view_fixture.h"

namespace editor {
namespace {

TEST(FunctionList, DeclaringLinesOnly) {
  const QStringList lines = {"Sub main()",  "  function Foo()", "End Sub",       "Event m.Done",
                             "subtotal = 1", "",                 "\t sub Bar(x)", "' sub commented",
                             "End Function", "sub Long" + QString(1100, 's')};
  // A line is kept when, after leading spaces and tabs, it starts with sub, function or event in
  // any case, even inside a longer word such as subtotal. End lines, empty lines and comments are
  // skipped, and a kept line is cut to kMaxLineRead characters.
  const QList<FunctionListEntry> entries = ScanFunctionLines("/p/a.BRB", lines);
  QStringList texts;
  QList<int> rows;
  for (const FunctionListEntry& e : entries) {
    texts << e.text;
    rows << e.line;
  }
  EXPECT_EQ(texts, QStringList({"Sub main()", "function Foo()", "Event m.Done", "subtotal = 1", "sub Bar(x)",
                                ("sub Long" + QString(1100, 's')).left(CFunctionListView::kMaxLineRead)}));
  EXPECT_EQ(rows, QList<int>({0, 1, 3, 4, 6, 9}));
  // The whole text in UTF-8, as the pane reads it from the control, gives the same rows.
  const QByteArray text = lines.join('\n').toUtf8() + "\n\xC3\xA9vent x\n";
  QList<int> textRows;
  for (const FunctionListEntry& e : ScanFunctionText("/p/a.brb", text)) textRows << e.line;
  EXPECT_EQ(textRows, rows);
  EXPECT_EQ(ScanFunctionText("/p/a.brb", text).last().text, texts.last());
  EXPECT_TRUE(ScanFunctionText("/p/notes.txt", text).isEmpty());
  EXPECT_EQ(ScanFunctionLines("", lines).size(), entries.size());  // an untitled source
  EXPECT_TRUE(ScanFunctionLines("/p/notes.txt", lines).isEmpty());
  EXPECT_TRUE(ScanFunctionLines("/p/noext", lines).isEmpty());
}

TEST(FunctionList, RefreshAndClickGoesToTheLine) {
  testing::LoneView v("Sub main()\n  function Foo()\nEnd Sub\nEvent m.Done\nsubtotal = 1\n");
  CFunctionListView pane([&] { return v.view.get(); });
  pane.RefreshAction()->trigger();
  // End Sub is not listed, which leaves four rows; row 1 is the function Foo line.
  ASSERT_EQ(pane.List()->count(), 4);
  const QRect row = pane.List()->visualItemRect(pane.List()->item(1));
  pane.show();
  QTest::mouseClick(pane.List()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(v.control->LineOfPosition(v.control->CaretPosition()), 1);
  pane.Clear();
  EXPECT_EQ(pane.List()->count(), 0);
}

}  // namespace
}  // namespace editor
