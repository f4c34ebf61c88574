// Temporary names of a build, each created as an empty file so that no other
// program or IDE instance can hold the same name.
#pragma once
#include <QString>
#include <optional>

namespace studio {

// Where the files of a build are named: the folder TMP names when it exists
// (the build points TMP at a folder of the run's own), else `fallback`.
QString BuildTempFolder(const QString& fallback);

// Creates folder + prefix + n + suffix exclusively for the first n = 1, 2, ...
// that is free. A number is also passed over while any file of the folder is
// named prefix + n with an extension, so that the files a build later names
// after it (its .OBJ, .MAK, ...) are this build's alone.
// nullopt, with errno saying why, when no name can be made.
std::optional<QString> CreateTempName(const QString& folder, const QString& prefix, const QString& suffix);
// The longest name CreateTempName can give for `prefix` and `suffix`, without its folder.
QString WidestTempName(const QString& prefix, const QString& suffix);

}  // namespace studio
