// Where a list file is read and written: its path, with the file name taken
// without regard to case where a file of that name exists.
#pragma once
#include <string>

namespace catalog {

std::string ResolveListPath(const std::string& path);

}  // namespace catalog
