/*
 * Lists the writable regular .h files in the program folder's Include folder, skipping hidden
 * names, in plain string order with kTargetHeader put first; when FindFixedName finds no Include
 * folder, that name is returned alone.
 */
#include "platform/build_headers.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"
#include "platform/text.h"

namespace plat {

std::vector<std::string> BuildHeaderNames(const std::string& programFolder) {
  std::vector<std::string> names;
  if (const auto include = FindFixedName(programFolder, "Include")) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*include, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      struct stat st {};
      // stat follows links, so a link to a writable header is listed.
      if (name.empty() || name[0] == '.' || ::stat(it->path().c_str(), &st) != 0) continue;
      if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) continue;  // a folder, or read-only
      if (name.size() < 2 || !EqualsNoCase(name.substr(name.size() - 2), ".h")) continue;
      // Any spelling of kTargetHeader is dropped here so it appears once, at the front.
      if (EqualsNoCase(name, kTargetHeader)) continue;
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), kTargetHeader);
  return names;
}

}  // namespace plat
