// Files the editor writes key by key through the INI module are built under a
// scratch name beside the target and then put in place whole, so an old file of
// any kind is replaced and a failed write leaves it untouched.
#pragma once
#include <functional>
#include <string>

namespace motion {

// `build` writes the new file at the path it is given; true when it and the
// rename succeeded.
bool ReplaceFileWith(const std::string& file, const std::function<bool(const std::string& scratch)>& build);

}  // namespace motion
