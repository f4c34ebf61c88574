#include "catalog/module_folder.h"

#include <mutex>

#include "catalog/expansion_support.h"
#include "platform/paths.h"

namespace catalog {
namespace {

std::mutex gFolderLock;
std::string gFolderOverride;

// Its address names the binary this code is linked into: the shared library,
// or the program that builds the catalog in.
void Anchor() {}

}  // namespace

std::string GetModuleFolder() {
  {
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (!gFolderOverride.empty()) return gFolderOverride;
  }
  // The binary does not move while it runs; resolving it once spares a
  // realpath on every archive a compile loads.
  static const std::string libraryFolder = plat::LibraryFolder(reinterpret_cast<const void*>(&Anchor));
  return libraryFolder;
}

void SetModuleFolder(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(gFolderLock);
    gFolderOverride = plat::WithTrailingSlash(folder);
  }
  // Archives found so far in this compile came from the old folder.
  ForgetPhaseLookups();
}

std::string GetDefFolder() {
  const std::string folder = GetModuleFolder();
  const auto found = plat::FindFixedName(folder, "Def");
  return plat::WithTrailingSlash(found ? *found : plat::JoinPath(folder, "Def"));
}

}  // namespace catalog
