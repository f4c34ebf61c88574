#include "module_definition.h"

#include "catalog/module.h"
#include "platform/binio.h"
#include "platform/paths.h"

namespace brisbc {

std::string ModuleArchiveName(const std::string& moduleType) { return "def/" + moduleType + ".arf"; }

bool ModuleDefinitionExists(const std::string& moduleType) {
  const auto path = plat::FindFixedName(plat::ProgramFolder(), ModuleArchiveName(moduleType));
  if (!path || !plat::FileExists(*path)) return false;
  // Opened as the catalog reads it: a named pipe or a device in its place is no definition.
  return plat::FileFitsToRead(*path, catalog::kMostArchiveBytes);
}

}  // namespace brisbc
