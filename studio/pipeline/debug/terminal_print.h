// The debug terminal's operations on its screen, as the GUI thread carries
// them out for the worker: printing broken to the line width, and the
// program's cursor words.
#pragma once
#include <QString>

#include "debug/debug_worker.h"
#include "debug/terminal_grid.h"

namespace studio::build {

// Prints at the cursor; a text longer than the room left on the line goes on
// in pieces of MaxChar - 1 characters. An empty text does nothing at all.
void PrintToTerminal(TerminalGrid& grid, QString text, bool endLine);
void ApplyTerminalOp(TerminalGrid& grid, TerminalOp op, int a, int b);

}  // namespace studio::build
