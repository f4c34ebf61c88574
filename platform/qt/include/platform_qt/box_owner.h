// Which window a box of the Qt programs belongs to: wait boxes ("Please Wait",
// a transfer under way) and message boxes alike, so that a box never opens
// under the window the user is looking at.
#pragma once

class QWidget;

namespace plat::qt {

// The window on top as a box opens now: the modal dialog that holds the input,
// else the active window, else `fallback`'s window, else the visible main
// window. Hidden, popup and splash windows never own one.
QWidget* BoxOwner(QWidget* fallback = nullptr);

// Shows a wait box and paints it before the caller blocks the thread: a box
// shown but not yet exposed stays unpainted, and so unseen, until the thread
// runs its events again. Waits for the exposure at most a second.
void ShowWaitBox(QWidget* box);

}  // namespace plat::qt
