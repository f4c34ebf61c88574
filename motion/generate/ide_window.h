// The started IDE's main window on the X display: found by the IDE's process,
// once the window manager shows it, and put at the bottom of the stack so that
// the editor that started it stays in front.
#pragma once
#include <sys/types.h>

#include <chrono>

namespace motion {

// Waits until a main window (not a box) of process `ide` is shown, then lowers it
// below the other windows. False when no window came within `limit` or there
// is no X display (nothing is changed then).
bool LowerShownWindowOf(pid_t ide, std::chrono::milliseconds limit, std::chrono::milliseconds pollPause);

}  // namespace motion
