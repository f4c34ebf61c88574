// The started IDE's main window on the X display: found by the IDE's process,
// once the window manager shows it, and kept behind the editor that started
// it. A window manager may give a new window the focus some time after it
// shows it; that first focus, which the user did not ask for, is given back
// to the editor.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>

class QWidget;

namespace motion {

struct ShownIdeWindow {
  unsigned long window = 0;    // the IDE's main window
  unsigned long userTime = 0;  // its last activity as the IDE recorded it when it was lowered
};

// Waits until a main window (not a box) of process `ide` is shown, then lowers
// it below the other windows. Nullopt when no window came within `limit` or
// there is no X display with a window manager (nothing is changed then).
std::optional<ShownIdeWindow> LowerShownWindowOf(pid_t ide, std::chrono::milliseconds limit,
                                                 std::chrono::milliseconds pollPause);

// Brings `editor` back to the top the first time the IDE's window has the
// focus, which the window manager gives a new window, however late; gives up
// watching once that focus came and went, or the window goes. A window
// manager that gives a new window no focus leaves the user's own first click
// into the IDE to be taken back once.
void KeepInFrontOfIde(QWidget* editor, const ShownIdeWindow& ide);

}  // namespace motion
