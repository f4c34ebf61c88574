// The terminal window's screen: a ring of MaxLine lines of MaxChar cells,
// the cursor, and the part of the ring that the window shows. The window
// paints from it; every change comes from the GUI thread (the debug worker
// reaches it through queued calls).
#pragma once
#include <QString>
#include <deque>
#include <vector>

namespace studio::build {

class TerminalGrid {
 public:
  static constexpr int kDefaultMaxChar = 255;
  static constexpr int kDefaultMaxLine = 10000;

  // Makes the ring; when memory runs out, MaxLine becomes the lines obtained.
  TerminalGrid(int maxChar = kDefaultMaxChar, int maxLine = kDefaultMaxLine, int visibleLines = 1);

  // Text at the cursor: a one-character text below code 31 becomes one LF
  // cell; a zero splits the text, tabs become blanks.
  void PutText(const QString& text);
  void NewLine();
  void ClearScreen();
  void Backspace();
  void ClearToEndOfLine();
  void ClearToEndOfScreen();

  // Cursor moves of the running program, kept inside the grid.
  void SetCursor(int column, int row);

  // The view: vertical and horizontal scrolling, sizing, the mouse wheel.
  enum class Scroll { LineBack, LineForward, PageBack, PageForward, Track, Other };
  // True when the view moved.
  bool ScrollVertical(Scroll request, int trackPosition = 0);
  bool ScrollHorizontal(Scroll request, int widthInCells, int trackPosition = 0);
  void Resize(int visibleLines, int widthInCells);
  void Wheel(bool awayFromUser);

  // The ring line shown at the top of the window when painting.
  int FirstPaintedLine() const;
  // Line `index` (0-based) from the first shown column up to its first empty cell.
  QString LineText(int index) const;
  // The whole line's cells up to the first empty one, from column 1.
  QString RowText(int row) const { return LineText(row - 1, 0); }

  int maxChar() const { return maxChar_; }
  int maxLine() const { return maxLine_; }
  int lineCount() const { return static_cast<int>(ring_.size()); }
  int cursorColumn = 1;
  int cursorRow = 1;
  int anchorRow = 0;
  int topLine = 0;
  int visibleLines = 1;
  int firstColumn = 0;
  int horizontalRange = 0;

 private:
  using Line = std::vector<char16_t>;
  // Where a column falls in a line: the cell there, the column that cell
  // starts at, and whether a character stands there.
  struct Place {
    int cell = 0;
    int column = 1;
    bool inText = false;
  };
  Place Find(const Line& line, int column) const;
  QString LineText(int index, int fromCell) const;
  Line& CursorLine();
  void DropOldestLine();
  void WriteAtCursor(const QString& piece);
  void ScrollToCursor();
  Line BlankLine() const { return Line(static_cast<std::size_t>(maxChar_) + 2, 0); }

  int maxChar_;
  int maxLine_;
  std::deque<Line> ring_;
};

// Columns are counted as bytes of the system code page: one for a Latin letter
// or sign, two for an East Asian wide character.
int NarrowLength(const QString& text);

}  // namespace studio::build
