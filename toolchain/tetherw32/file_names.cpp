/*
 * Builds the file names of a link. An extension is whatever follows the last dot that comes after
 * the last slash or backslash. Default extensions and output names are derived from the first
 * object, and input names are respelled to match existing files or looked up along VKLIB.
 * ApplyDefaultNames and ResolveLibraries rewrite LinkSettings in place.
 */
#include "file_names.h"

#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"

namespace tether {
namespace {

std::size_t ExtensionDot(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  std::size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder, so "dir.x/a" has no extension. "a." does
  // have one, an empty one.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string_view::npos;
  return dot;
}

}  // namespace

bool HasExtension(std::string_view name) { return ExtensionDot(name) != std::string_view::npos; }

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  if (HasExtension(name)) return std::string(name);
  return std::string(name) + "." + std::string(extension);
}

std::string WithExtension(std::string_view name, std::string_view extension) {
  // When there is no dot, substr(0, npos) keeps the whole name; "a" becomes "a.TSK", and "b.obj"
  // also becomes "b.TSK".
  return std::string(name.substr(0, ExtensionDot(name))) + "." + std::string(extension);
}

std::string ExistingSpelling(const std::string& path) {
  if (plat::FileExists(path)) return path;
  const std::size_t slash = path.rfind('/');
  // A name directly under "/" is searched in "/" itself rather than in an empty folder name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::optional<std::string> found = plat::FindFixedName(folder, base);
  if (!found || !plat::FileExists(*found)) return path;
  // For a bare name, only the last component of the found path is returned, so the result stays
  // relative like the input.
  return slash == std::string::npos ? found->substr(found->rfind('/') + 1) : *found;
}

void ApplyDefaultNames(LinkSettings& settings) {
  for (std::string& object : settings.objects) object = ExistingSpelling(WithDefaultExtension(object, "OBJ"));
  // Runs after the objects have their extensions. The task file defaults to the first object's
  // name, and the map file to the task file's name.
  settings.taskFile = settings.taskFile.empty() ? WithExtension(settings.objects.front(), "TSK")
                                                : WithDefaultExtension(settings.taskFile, "TSK");
  if (settings.mapFlag)
    settings.mapFile = settings.mapFile.empty() ? WithExtension(settings.taskFile, "MAP")
                                                : WithDefaultExtension(settings.mapFile, "MAP");
  if (settings.debugFlag) settings.debugFile = WithDefaultExtension(settings.debugFile, "DBG");
}

bool ResolveLibraries(LinkSettings& settings, LinkerMessages& messages) {
  const char* vklib = std::getenv("VKLIB");
  for (std::string& library : settings.libraries) {
    std::string name = ExistingSpelling(WithDefaultExtension(library, "LIB"));
    std::optional<std::string> path;
    if (plat::FileExists(name)) path = name;
    else if (vklib != nullptr) path = plat::SearchAlong(vklib, name);
    if (!path) return messages.Fatal(1013, {library});
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(*path, ec);
    // If absolute fails, the found path is kept as found.
    library = ec ? *path : full.lexically_normal().string();
  }
  return true;
}

}  // namespace tether
