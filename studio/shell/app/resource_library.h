// The optional resource library "UiRes2" beside the program: when present,
// its texts replace the built-in ones for the whole run.
#pragma once
#include <QString>

namespace studio {

// The library's file in a folder ending in '/'.
QString ResourceLibraryPath(const QString& programFolder);
// Loads the library when present and makes its strings current; false when
// there is none or it does not load (nothing is reported).
bool LoadResourceLibrary(const QString& programFolder);

}  // namespace studio
