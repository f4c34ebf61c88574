/*
 * Keeps a scrolling text screen as a ring of lines of UTF-16 cells, with zero marking an empty
 * cell, and a 1-based cursor counted in display columns, where wide East Asian characters take
 * two. Edits reach the cursor's line through CursorLine, which scrolls the ring when the cursor
 * passes the last row. Writes and new lines raise anchorRow and move topLine so the cursor stays
 * shown. Scroll, wheel and resize calls only move topLine, firstColumn and anchorRow, and LineText
 * reads lines back for painting.
 */
#include "debug/terminal_grid.h"

#include <algorithm>
#include <new>

namespace studio::build {

namespace {
// Columns as in the system code page: one for Latin letters and signs, two for
// East Asian wide and fullwidth characters. Each half of a pair takes one, so
// a pair (a wide character beyond the first plane) takes two.
int CellLength(char16_t c) {
  // Inclusive ranges of UTF-16 units; surrogates fall in none of them, so each half of a pair
  // counts as one column.
  static constexpr std::pair<char16_t, char16_t> kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19},
      {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};
  for (const auto& [first, last] : kWide)
    if (c >= first && c <= last) return 2;
  return 1;
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
}  // namespace

int NarrowLength(const QString& text) {
  int columns = 0;
  for (const QChar c : text) columns += CellLength(c.unicode());
  return columns;
}

// Adds each character's width until column falls inside one, then gives that cell, its start
// column and inText; e.g. "a", a wide character, "b" and column 3 give cell 1 at column 2. At an
// empty cell it steps as far past the text as column lies, capped at maxChar_.
TerminalGrid::Place TerminalGrid::Find(const Line& line, int column) const {
  Place place;
  for (; place.cell < maxChar_; ++place.cell) {
    const char16_t c = line[static_cast<std::size_t>(place.cell)];
    if (c == 0) {
      // Past the text one empty cell is one column.
      place.cell = std::min(place.cell + std::max(column - place.column, 0), maxChar_);
      place.column = std::max(column, place.column);
      return place;
    }
    const int width = CellLength(c);
    if (column < place.column + width) {
      place.inText = true;
      return place;
    }
    place.column += width;
  }
  return place;
}

// Each line gets maxChar_ + 2 zero cells, though the loops here stop at maxChar_. When memory runs
// out, the lines made so far are kept, and there is at least one.
TerminalGrid::TerminalGrid(int maxChar, int maxLine, int visible)
    : visibleLines(std::max(visible, 1)), maxChar_(maxChar), maxLine_(maxLine) {
  try {
    for (int k = 0; k < maxLine_; ++k) ring_.push_back(BlankLine());
  } catch (const std::bad_alloc&) {
    maxLine_ = static_cast<int>(ring_.size());
  }
  if (maxLine_ < 1) {
    maxLine_ = 1;
    ring_.assign(1, BlankLine());
  }
  horizontalRange = maxChar_;
}

void TerminalGrid::DropOldestLine() {
  ring_.pop_front();
  ring_.push_back(BlankLine());
}

// A row past the ring scrolls it by only one line, so the text lands on the last row.
TerminalGrid::Line& TerminalGrid::CursorLine() {
  if (cursorRow < 1) cursorRow = 1;
  if (cursorRow > maxLine_) {
    // Past the ring: the text goes to a fresh last line.
    DropOldestLine();
    cursorRow = maxLine_;
  }
  return ring_[static_cast<std::size_t>(cursorRow - 1)];
}

void TerminalGrid::PutText(const QString& text) {
  // The LF is written in place as a cell, so only NewLine moves the cursor down a row.
  if (text.size() == 1 && text[0].unicode() < 31) {
    WriteAtCursor(QString(QChar(u'\n')));
    return;
  }
  QString piece;
  bool firstTab = true;
  // Runs one step past the end so that the end of the text, like an embedded zero, flushes the
  // collected piece. An empty text still writes an empty piece, which pads the line up to the
  // cursor.
  for (int i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i].unicode() : 0;
    if (c == 0) {
      WriteAtCursor(piece);
      piece.clear();
    } else if (c == u'\t') {
      // Only the first tab depends on its index i in the text, not on the cursor: i 0 gives none,
      // 1 gives four, 2 one, 3 two and 4 three; later tabs give four.
      int blanks = 4;
      if (firstTab) {
        if (i == 0) {
          blanks = 0;
        } else {
          const int r = (i - 1) % 4;
          blanks = r == 0 ? 4 : r;
        }
        firstTab = false;
      }
      piece += QString(blanks, QLatin1Char(' '));
    } else {
      piece += QChar(c);
    }
  }
}

void TerminalGrid::WriteAtCursor(const QString& piece) {
  const int length = NarrowLength(piece);
  Line& line = CursorLine();
  int cell = 0, bytes = 0;
  // Blanks the empty cells before the cursor so that text written past a line's end keeps its
  // column; cursorColumn 3 on an empty line blanks cells 0 and 1 and writes from cell 2.
  while (bytes < cursorColumn - 1 && cell < maxChar_) {
    if (line[cell] == 0) line[cell] = u' ';
    bytes += CellLength(line[cell]);
    ++cell;
  }
  // Text past the last cell of the line is clipped.
  for (int k = 0; k < piece.size() && cell < maxChar_; ++k, ++cell) line[cell] = piece[k].unicode();
  cursorColumn = std::min(cursorColumn + length, maxChar_ + 1);
  if (cursorRow >= anchorRow) anchorRow = cursorRow;
  ScrollToCursor();
}

void TerminalGrid::NewLine() {
  if (cursorRow < maxLine_) {
    ++cursorRow;
  } else {
    DropOldestLine();
    cursorRow = maxLine_;
  }
  cursorColumn = 1;
  // The view follows only when the cursor passes anchorRow, so a view scrolled below the cursor
  // stays put.
  if (cursorRow > anchorRow) {
    anchorRow = cursorRow;
    ScrollToCursor();
  }
}

void TerminalGrid::ScrollToCursor() {
  const int lastShown = topLine + visibleLines - 1;
  // Makes anchorRow the last row shown: anchorRow 30 with 10 visible lines gives topLine 21.
  if (cursorRow > lastShown || lastShown == maxLine_) topLine = std::max(anchorRow - visibleLines + 1, 0);
}

void TerminalGrid::ClearScreen() {
  for (Line& line : ring_) std::fill(line.begin(), line.begin() + maxChar_, 0);
  cursorColumn = cursorRow = 1;
  anchorRow = topLine = 0;
}

void TerminalGrid::Backspace() {
  if (cursorColumn < 2) return;
  Line& line = CursorLine();
  // The character that covers the column left of the cursor goes, whatever its width.
  const Place left = Find(line, cursorColumn - 1);
  if (!left.inText) {
    --cursorColumn;
    return;
  }
  // A low surrogate goes with its high half, which costs one more column. With "a", a wide X and
  // "b" and the cursor at 5, b goes and the cursor becomes 4; a second call removes X and leaves
  // it at 2.
  int from = left.cell, count = 1;
  if (IsLowSurrogate(line[from]) && from > 0 && IsHighSurrogate(line[from - 1])) {
    --from;
    ++count;
    cursorColumn = left.column - 1;
  } else {
    cursorColumn = left.column;
  }
  std::move(line.begin() + from + count, line.begin() + maxChar_, line.begin() + from);
  std::fill(line.begin() + maxChar_ - count, line.begin() + maxChar_, 0);
}

void TerminalGrid::ClearToEndOfLine() {
  if (cursorRow < 1 || cursorColumn < 1) return;
  Line& line = CursorLine();
  // From the character at the cursor through column MaxChar - 2.
  Place at = Find(line, cursorColumn);
  if (at.cell > 0 && IsLowSurrogate(line[at.cell]) && IsHighSurrogate(line[at.cell - 1])) {
    --at.cell;
    --at.column;
  }
  // Empty cells count one column, so cells are cleared while their start column is at most
  // maxChar_ - 2.
  for (int cell = at.cell, column = at.column; cell < maxChar_ && column <= maxChar_ - 2; ++cell) {
    column += line[cell] == 0 ? 1 : CellLength(line[cell]);
    line[cell] = 0;
  }
}

void TerminalGrid::ClearToEndOfScreen() {
  if (cursorRow < 1 || cursorColumn < 1) return;
  ClearToEndOfLine();
  // Row r is ring index r - 1, so this clears whole lines starting from the row below the cursor.
  for (int row = cursorRow; row < maxLine_; ++row) std::fill(ring_[row].begin(), ring_[row].end(), 0);
}

void TerminalGrid::SetCursor(int column, int row) {
  cursorColumn = std::clamp(column, 1, maxChar_);
  cursorRow = std::clamp(row, 1, maxLine_);
}

bool TerminalGrid::ScrollVertical(Scroll request, int trackPosition) {
  switch (request) {
    case Scroll::LineBack:
      if (topLine <= 0) return false;
      --topLine;
      break;
    case Scroll::LineForward:
      if (topLine + visibleLines >= maxLine_) return false;
      ++topLine;
      break;
    case Scroll::PageBack:
      if (topLine <= 0) return false;
      topLine = std::max(topLine - 20, 0);
      break;
    case Scroll::PageForward:
      if (topLine + visibleLines >= maxLine_) return false;
      topLine = std::min(topLine + 20, std::max(maxLine_ - visibleLines, 0));
      break;
    case Scroll::Track:
      topLine = std::clamp(trackPosition, 0, std::max(maxLine_ - visibleLines, 0));
      break;
    case Scroll::Other:
      return false;
  }
  // anchorRow becomes the last row shown, e.g. topLine 5 with 10 lines gives 14.
  anchorRow = topLine + visibleLines - 1;
  return true;
}

bool TerminalGrid::ScrollHorizontal(Scroll request, int width, int trackPosition) {
  // Page requests move 10 columns and return true even when nothing moves; line requests are
  // refused at either end.
  const int last = std::max(maxChar_ - width, 0);
  switch (request) {
    case Scroll::LineBack:
      if (firstColumn <= 0) return false;
      --firstColumn;
      break;
    case Scroll::LineForward:
      if (firstColumn >= last) return false;
      ++firstColumn;
      break;
    case Scroll::PageBack:
      firstColumn = firstColumn < 10 ? 0 : firstColumn - 10;
      break;
    case Scroll::PageForward:
      firstColumn = std::min(firstColumn + 10, last);
      break;
    case Scroll::Track:
      firstColumn = std::clamp(trackPosition, 0, last);
      break;
    case Scroll::Other:
      return false;
  }
  return true;
}

void TerminalGrid::Resize(int visible, int width) {
  visible = std::max(visible, 1);
  if (visible > visibleLines) topLine = std::max(topLine - (visible - visibleLines), 0);
  visibleLines = visible;
  const int range = std::max(maxChar_ - width, 0);
  // How much the range lost as the window widened: going from width 80 to 100 with maxChar_ 255
  // takes the range from 175 to 155, which moves a firstColumn of 100 to 80 and leaves one of 10
  // as it is.
  const int shrunk = horizontalRange - range;
  if (shrunk > 0 && firstColumn > shrunk) firstColumn -= shrunk;
  firstColumn = std::min(firstColumn, range);
  horizontalRange = range;
}

void TerminalGrid::Wheel(bool awayFromUser) {
  if (awayFromUser) topLine = std::max(topLine - 1, 0);
  else if (topLine + visibleLines < maxLine_) ++topLine;
  anchorRow = topLine + visibleLines - 1;
}

int TerminalGrid::FirstPaintedLine() const {
  // A view reaching past maxLine_ is painted so that it ends there: 10000 lines, 10 visible and
  // topLine 9995 give 9991.
  if (topLine + visibleLines - 1 > maxLine_) return std::max(maxLine_ - visibleLines + 1, 0);
  return topLine;
}

// firstColumn serves as a cell index, so wide characters scroll by cells, not columns.
QString TerminalGrid::LineText(int index) const { return LineText(index, firstColumn); }

QString TerminalGrid::LineText(int index, int fromCell) const {
  if (index < 0 || index >= static_cast<int>(ring_.size())) return QString();
  const Line& line = ring_[static_cast<std::size_t>(index)];
  QString text;
  for (int cell = fromCell; cell < maxChar_ && line[cell] != 0; ++cell) text += QChar(line[cell]);
  return text;
}

}  // namespace studio::build
