// Texts that end up in the toolchain's make, batch and argument files or in
// file names made from settings.
#pragma once
#include <QString>

namespace studio {

// A chip name becomes a file name (<chip>.CFG) and a switch value only when
// it is letters, digits and '_'.
bool IsChipFileName(const QString& name);

// A path can be written between double quotes into a make, batch or argument
// file only when it holds no double quote, CR or LF.
bool IsToolFileText(const QString& path);

// brisbc takes its switch values as written, quotes and all, and starts a new
// switch at a "/" after a blank or tab and trims blanks at a switch's end: a
// path reaches it whole only when it has neither. Empty when it does, else
// what keeps it from brisbc.
QString BrisbcValueFault(const QString& path);

// What keeps a path out of the make file, empty when nothing does: the
// builder reads any line holding " : " as a rule, and a double quote, CR or
// LF would end the name or the line it stands on.
QString MakeFilePathFault(const QString& path);

// The toolchain's folders reach it in VKBIN, VKINCLUDE and VKLIB, lists split at ';'.
bool IsFolderListText(const QString& folder);

}  // namespace studio
