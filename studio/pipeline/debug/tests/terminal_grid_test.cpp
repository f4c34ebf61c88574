#include <gtest/gtest.h>

#include <cstring>

#include "debug/terminal_grid.h"

using studio::build::TerminalGrid;
using Scroll = TerminalGrid::Scroll;

namespace {
std::string Row(const TerminalGrid& g, int row) { return g.RowText(row).toStdString(); }
}  // namespace

TEST(TerminalGrid, WritesAtTheCursor) {
  TerminalGrid g(128, 100, 10);
  g.cursorColumn = 10;
  g.PutText("ab");
  EXPECT_EQ(Row(g, 1), "         ab");
  EXPECT_EQ(g.cursorColumn, 12);

  g.NewLine();
  g.PutText("\t");  // a control character alone is one LF cell
  EXPECT_EQ(Row(g, 2), "\n");
  EXPECT_EQ(g.cursorColumn, 2);

  // Columns as in the system code page: Latin letters and signs take one,
  // East Asian wide characters two.
  const struct {
    const char* text;
    int column;  // after writing from column 1
  } widths[] = {
      {"abcd\xC3\xA9x", 7},          // é
      {"21\xC2\xB0" "C", 5},          // °
      {"\xE4\xB8\xAD\xE6\x96\x87", 5},  // two CJK characters
      {"\xEF\xBC\xA1\xEF\xBD\xB1", 4},  // a fullwidth A (two), a halfwidth katakana (one)
      {"\xF0\xA0\x80\x80" "a", 4},   // a CJK character beyond the first plane, as a pair
  };
  for (const auto& w : widths) {
    g.NewLine();
    g.PutText(QString::fromUtf8(w.text));
    EXPECT_EQ(g.cursorColumn, w.column) << w.text;
  }
  // Cursor columns past a CJK character find their cells by those widths.
  g.NewLine();
  g.PutText(QString::fromUtf8("\xE4\xB8\xAD"));
  g.PutText(QStringLiteral("y"));
  g.cursorColumn = 5;
  g.PutText(QStringLiteral("z"));
  EXPECT_EQ(Row(g, g.cursorRow), "\xE4\xB8\xADy z");
  EXPECT_EQ(g.cursorColumn, 6);

  g.NewLine();
  g.PutText(QString("a") + QChar(0) + "b");  // a zero splits the text into pieces
  EXPECT_EQ(Row(g, g.cursorRow), "ab");
}

TEST(TerminalGrid, TabsBecomeBlanks) {
  const struct { const char* text; const char* shown; } cases[] = {
      {"\tx", "x"},            // a first tab at the start adds nothing
      {"a\tx", "a    x"},      // index 1: (1-1) mod 4 = 0 gives four
      {"ab\tx", "ab x"},       // index 2: one blank
      {"abcd\tx\ty", "abcd   x    y"},
  };
  for (const auto& c : cases) {
    TerminalGrid g(128, 100, 10);
    g.PutText(c.text);
    EXPECT_EQ(Row(g, 1), c.shown) << c.text;
  }
}

TEST(TerminalGrid, EditingOperations) {
  TerminalGrid g(128, 100, 10);
  g.PutText("abcdef");
  g.cursorColumn = 1;
  g.Backspace();  // nothing at column 1
  EXPECT_EQ(Row(g, 1), "abcdef");
  g.cursorColumn = 4;
  g.Backspace();
  EXPECT_EQ(Row(g, 1), "abdef");
  EXPECT_EQ(g.cursorColumn, 3);
  g.ClearToEndOfLine();
  EXPECT_EQ(Row(g, 1), "ab");
  g.NewLine();
  g.PutText("second");
  g.SetCursor(2, 1);
  g.ClearToEndOfScreen();
  EXPECT_EQ(Row(g, 1), "a");
  EXPECT_EQ(Row(g, 2), "");
  g.PutText("z");
  g.ClearScreen();
  EXPECT_EQ(Row(g, 1), "");
  EXPECT_EQ(g.cursorColumn, 1);
  EXPECT_EQ(g.cursorRow, 1);
}

// Backspace and the clears find the cursor's cell by the same column widths
// as writing: what they remove is what stands left of, or at, the cursor.
TEST(TerminalGrid, EditingCountsColumnsAsWritingDoes) {
  const struct {
    const char* written;
    const char* keys;  // B backspace, L cursor left, E clear to end of line, S clear to end of screen
    const char* then;  // written afterwards
    const char* shown;
    int column;
  } cases[] = {
      {"21\xC2\xB0" "C", "B", "F", "21\xC2\xB0" "F", 5},
      {"21\xC2\xB0" "C", "BB", "", "21", 3},
      {"21\xC2\xB0" "C", "LE", "", "21\xC2\xB0", 4},
      {"21\xC2\xB0" "C", "LLS", "", "21", 3},
      {"\xE4\xB8\xAD" "ab", "BB", "", "\xE4\xB8\xAD", 3},     // a wide character, then two narrow
      {"a\xE4\xB8\xAD", "B", "x", "ax", 3},                  // backspace takes the wide character whole
      {"a\xE4\xB8\xAD" "b", "LLLE", "", "a", 2},             // the clear starts at the wide character
      {"\xF0\xA0\x80\x80" "a", "BB", "", "", 1},             // and a pair whole
      {"ab", "B", "c", "ac", 3},
  };
  for (const auto& c : cases) {
    TerminalGrid g(128, 100, 10);
    g.NewLine();
    g.PutText("below");
    g.SetCursor(1, 1);
    g.PutText(QString::fromUtf8(c.written));
    for (const char* k = c.keys; *k; ++k) {
      if (*k == 'B') g.Backspace();
      else if (*k == 'L') --g.cursorColumn;
      else if (*k == 'E') g.ClearToEndOfLine();
      else g.ClearToEndOfScreen();
    }
    if (*c.then) g.PutText(QString::fromUtf8(c.then));
    EXPECT_EQ(Row(g, 1), c.shown) << c.written << " " << c.keys;
    EXPECT_EQ(g.cursorColumn, c.column) << c.written << " " << c.keys;
    EXPECT_EQ(Row(g, 2), std::string(std::strchr(c.keys, 'S') ? "" : "below")) << c.written << " " << c.keys;
  }
}

TEST(TerminalGrid, StaysInsideItsCells) {
  TerminalGrid g(128, 100, 10);
  g.PutText(QString(300, QLatin1Char('x')));  // clipped at the line's last cell
  EXPECT_EQ(g.RowText(1).size(), 128);
  g.SetCursor(255, 20000);  // clamped to the grid
  EXPECT_EQ(g.cursorColumn, 128);
  EXPECT_EQ(g.cursorRow, 100);
  g.PutText("yy");
  EXPECT_EQ(g.RowText(100).size(), 128);
  g.cursorColumn = 200;  // set past the end directly: the clears touch nothing outside
  g.ClearToEndOfLine();
  g.ClearToEndOfScreen();
  g.Backspace();
}

TEST(TerminalGrid, FullRingDropsTheOldestLine) {
  TerminalGrid g(128, 100, 10);
  for (int k = 1; k <= 100; ++k) {
    g.PutText(QString::number(k));
    if (k < 100) g.NewLine();
  }
  EXPECT_EQ(g.cursorRow, 100);
  EXPECT_EQ(Row(g, 1), "1");
  g.NewLine();
  EXPECT_EQ(g.cursorRow, 100);
  EXPECT_EQ(Row(g, 1), "2");
  EXPECT_EQ(Row(g, 99), "100");
  EXPECT_EQ(g.topLine, 91);  // the view follows the output
}

TEST(TerminalGrid, Scrolling) {
  TerminalGrid g(128, 100, 10);
  EXPECT_FALSE(g.ScrollVertical(Scroll::PageBack));  // at the top
  EXPECT_EQ(g.topLine, 0);
  EXPECT_TRUE(g.ScrollVertical(Scroll::Track, 89));
  EXPECT_TRUE(g.ScrollVertical(Scroll::LineForward));
  EXPECT_EQ(g.topLine, 90);
  EXPECT_FALSE(g.ScrollVertical(Scroll::LineForward));  // the last line is shown at the bottom
  EXPECT_EQ(g.anchorRow, 99);
  g.Wheel(true);
  EXPECT_EQ(g.topLine, 89);
  g.Wheel(false);
  g.Wheel(false);
  EXPECT_EQ(g.topLine, 90);

  EXPECT_TRUE(g.ScrollHorizontal(Scroll::PageForward, 100));
  EXPECT_EQ(g.firstColumn, 10);
  EXPECT_TRUE(g.ScrollHorizontal(Scroll::PageForward, 100));
  EXPECT_EQ(g.firstColumn, 20);
  EXPECT_TRUE(g.ScrollHorizontal(Scroll::PageForward, 100));
  EXPECT_EQ(g.firstColumn, 28);  // MaxChar - width
  EXPECT_TRUE(g.ScrollHorizontal(Scroll::PageBack, 100));
  EXPECT_EQ(g.firstColumn, 18);
  g.Resize(20, 120);  // taller and wider
  EXPECT_EQ(g.topLine, 80);
  EXPECT_EQ(g.horizontalRange, 8);
  EXPECT_EQ(g.firstColumn, 8);
}
