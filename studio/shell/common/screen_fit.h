// The first placement of a top-level window of the IDE, default or restored,
// fits the screen it opens on.
#pragma once
#include <QSize>

class QWidget;

namespace studio {

// A small screen or a high scale takes from the window's size and from its
// least size (`leastSize`, or none); the window manager's title bar and border
// are allowed for. A window the program has placed, or one made smaller, is
// moved onto the screen; another is left to the window manager. Called before
// the first show.
void FitToScreen(QWidget& window, QSize leastSize = {});

}  // namespace studio
