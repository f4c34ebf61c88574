// Where the compiler finds a module type's definition archive: the folder
// "def" beside the compiler program.
#pragma once
#include <string>

namespace brisbc {

// The archive's name relative to the program folder: "def/<type>.arf".
std::string ModuleArchiveName(const std::string& moduleType);
// Whether the archive of the module type is there and opens for reading.
bool ModuleDefinitionExists(const std::string& moduleType);

}  // namespace brisbc
