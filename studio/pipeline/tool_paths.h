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

}  // namespace studio
