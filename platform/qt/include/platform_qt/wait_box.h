// The wait boxes of the Qt programs ("Please Wait", a transfer under way):
// which window a box belongs to.
#pragma once

class QWidget;

namespace plat::qt {

// The window on top as a box opens now, so that the box stands above what the
// user sees: the modal dialog that holds the input, else the active window,
// else `fallback`'s window. Hidden, popup and splash windows never own one.
QWidget* WaitBoxOwner(QWidget* fallback);


}  // namespace plat::qt
