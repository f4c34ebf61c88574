// Whether a Qt program can show its windows here, asked before it makes its
// QApplication: Qt ends a program whose display cannot be reached.
#pragma once
#include <string>

namespace plat::qt {

// Whether the platform Qt would take (QT_QPA_PLATFORM, else X) can be
// reached. When not, `why` says so.
bool DisplayReachable(std::string* why = nullptr);

// For a program's start: true when its windows can be shown; otherwise
// "<program>: <why>; it needs a display to run." is on standard error.
bool DisplayFor(const char* program);

}  // namespace plat::qt
