// Texts that end up in the toolchain's make, batch and argument files or in
// file names made from settings.
#pragma once
#include <QString>
#include <string_view>
#include <vector>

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

// One line of a file the toolchain reads, or one name a tool reads, with the
// most bytes its reader takes.
struct ToolLine {
  QString text;
  qsizetype limit;
  const char* what;    // "a line of the make file", ...
  const char* reader;  // "the builder", ...
};

// What keeps a path out of the make file, empty when nothing does: the
// builder reads any line holding " : " as a rule, and a double quote, CR or
// LF would end the name or the line it stands on. With the run's lines, also
// a line that holds the path and is longer than its reader takes.
QString MakeFilePathFault(const QString& path, const std::vector<ToolLine>& lines = {});
// The first of the lines that is longer than its reader takes, whatever makes
// it so; empty when none is.
QString OverlongLineFault(const std::vector<ToolLine>& lines);

// The tools are handed paths as the system's bytes and the IDE holds them as
// text: a path whose bytes are no UTF-8 would not come back as it was. Empty
// when `native` is UTF-8, else the refusal, with such a byte shown as \xHH.
QString NativePathFault(std::string_view native);

// The toolchain's folders reach it in VKBIN, VKINCLUDE and VKLIB, lists split at ';'.
bool IsFolderListText(const QString& folder);

}  // namespace studio
