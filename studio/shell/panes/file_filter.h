// The rules of the file view that need no window: the search pattern of a
// filter, the filter list with its two defaults, and which new names a
// rename may take.
#pragma once
#include <QString>
#include <QStringList>

namespace studio {

inline constexpr int kFilterSlots = 6;

// The name pattern of a filter: leading blanks, tabs and dots dropped;
// "brb" and "c" become "*.brb" and "*.c"; nothing becomes "*"; anything else
// is used as it stands (so "txt" matches only a file named txt).
QString FilterPattern(const QString& filter);

// The filter box's entries from the stored history (top entry first): at
// most six, always holding ".brb" and "*.*".
QStringList RebuildFilterList(const QStringList& stored);

// Whether a row may be renamed to `name`: an empty name,
// "." and "..", and any path separator are refused.
bool IsPlainFileName(const QString& name);

}  // namespace studio
