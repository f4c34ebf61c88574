// File names of a link: extensions, default names and libraries along VKLIB.
#pragma once
#include <string>
#include <string_view>
#include "link_settings.h"
#include "linker_messages.h"

namespace tether {

bool HasExtension(std::string_view name);
// `name` with `extension` added when it has none.
std::string WithDefaultExtension(std::string_view name, std::string_view extension);
// `name` with its extension (if any) replaced by `extension`.
std::string WithExtension(std::string_view name, std::string_view extension);

// An input file as it exists: when `path` itself does not, its last component
// is matched without regard to case, as Windows names are ("a.OBJ" finds "a.obj").
std::string ExistingSpelling(const std::string& path);

// Adds the default extensions and names. The object list must not be empty.
void ApplyDefaultNames(LinkSettings& settings);

// Each library with "LIB" added when it has no extension, found as written or
// along VKLIB, replaced by its path; L1013 names the first one not found.
bool ResolveLibraries(LinkSettings& settings, LinkerMessages& messages);

}  // namespace tether
