/*
 * Carries out the worker's printing and cursor words on a TerminalGrid. PrintToTerminal breaks
 * long texts into rows through PutText and NewLine, and ApplyTerminalOp maps each TerminalOp to a
 * grid call or a bounded cursor step.
 */
#include "debug/terminal_print.h"

#include <algorithm>

namespace studio::build {

void PrintToTerminal(TerminalGrid& grid, QString text, bool endLine) {
  if (text.isEmpty()) return;
  if (text == QLatin1String("&")) text = QStringLiteral("&&");
  // Room counts UTF-16 units against maxChar_ - 1 - cursorColumn: at column 3, after "&&", 251 of
  // 600 characters fit, then a row of 254, and the last piece takes 95 with no NewLine unless
  // endLine is set.
  const int room = std::max(grid.maxChar() - 1 - grid.cursorColumn, 0);
  if (text.size() > room) {
    grid.PutText(text.left(room));
    grid.NewLine();
    const int piece = std::max(grid.maxChar() - 1, 1);
    for (int from = room; from < text.size(); from += piece) {
      grid.PutText(text.mid(from, piece));
      if (from + piece < text.size()) grid.NewLine();
    }
  } else {
    grid.PutText(text);
  }
  if (endLine) grid.NewLine();
}

void ApplyTerminalOp(TerminalGrid& grid, TerminalOp op, int a, int b) {
  switch (op) {
    case TerminalOp::NewLine: grid.NewLine(); break;
    case TerminalOp::ClearScreen: grid.ClearScreen(); break;
    case TerminalOp::Home: grid.SetCursor(1, 1); break;
    // Single steps stop at the grid's edges; SetColumn and SetRow keep the other coordinate and
    // clamp through SetCursor.
    case TerminalOp::CursorLeft: if (grid.cursorColumn >= 2) --grid.cursorColumn; break;
    case TerminalOp::CursorRight: if (grid.cursorColumn < grid.maxChar()) ++grid.cursorColumn; break;
    case TerminalOp::CursorUp: if (grid.cursorRow >= 2) --grid.cursorRow; break;
    case TerminalOp::CursorDown: if (grid.cursorRow < grid.maxLine()) ++grid.cursorRow; break;
    case TerminalOp::Backspace: grid.Backspace(); break;
    case TerminalOp::ClearToEndOfLine: grid.ClearToEndOfLine(); break;
    case TerminalOp::ClearToEndOfScreen: grid.ClearToEndOfScreen(); break;
    case TerminalOp::SetCursor: grid.SetCursor(a, b); break;
    case TerminalOp::SetColumn: grid.SetCursor(a, grid.cursorRow); break;
    case TerminalOp::SetRow: grid.SetCursor(grid.cursorColumn, a); break;
  }
}

}  // namespace studio::build
