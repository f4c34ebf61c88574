/*
 * Opens the library beside the program and, when its string lookup is found, installs it as the
 * source of resource texts.
 */
#include "app/resource_library.h"

#include <dlfcn.h>

#include "common/string_table.h"

namespace studio {

// Plain concatenation, so the folder must already end in '/'.
QString ResourceLibraryPath(const QString& programFolder) { return programFolder + QStringLiteral("libUiRes2.so"); }

bool LoadResourceLibrary(const QString& programFolder) {
  // The library stays loaded for the whole run.
  void* library = ::dlopen(ResourceLibraryPath(programFolder).toStdString().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  auto lookup = reinterpret_cast<ResourceStringLookup>(::dlsym(library, "UiRes2String"));
  if (!lookup) {
    ::dlclose(library);
    return false;
  }
  SetResourceStrings(lookup);
  return true;
}

}  // namespace studio
