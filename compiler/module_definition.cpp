#include "module_definition.h"

#include <fstream>

#include "platform/paths.h"

namespace brisbc {

std::string ModuleArchiveName(const std::string& moduleType) { return "def/" + moduleType + ".arf"; }

bool ModuleDefinitionExists(const std::string& moduleType) {
  const auto path = plat::FindFixedName(plat::ProgramFolder(), ModuleArchiveName(moduleType));
  if (!path || !plat::FileExists(*path)) return false;
  std::ifstream file(*path, std::ios::binary);
  return file.is_open();
}

}  // namespace brisbc
