// The folder the catalog treats as its own: beside the library, or the
// program folder of a program that builds the catalog in.
#pragma once
#include <string>

namespace catalog {

// The module folder, ending in '/'. Defaults to the folder of the binary that
// holds this code.
std::string GetModuleFolder();
// Overrides the module folder; an empty text restores the default.
void SetModuleFolder(const std::string& folder);

// The folder of the module archives: "Def" in the module folder, found
// without regard to case. Ends in '/'.
std::string GetDefFolder();

}  // namespace catalog
