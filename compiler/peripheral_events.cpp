#include "catalog_bridge.h"
#include "module_definition.h"
#include "parser.h"

namespace brisbc {

// The C name of an event procedure, from the catalog. A module type without
// its archive has been reported by its declaration; the name stays untouched.
void CParser::TranslatePeripheralEvent(const std::string& moduleType, const std::string& instanceName,
                                       const std::string* eventName, int peripheralId, std::string& functionName) {
  if (!ModuleDefinitionExists(moduleType)) return;
  std::string name;
  const std::int32_t r = catalog::GetEventFunction(moduleType, instanceName, eventName, peripheralId, name);
  if (r == catalog::kDone) {
    functionName = name;
    return;
  }
  functionName.clear();
  if (!eventName) return;
  if (r == catalog::kNoSuchEvent)
    ReportSemanticError("Unknown peripheral event name '" + eventName->substr(0, eventName->find('(')) + "'");
  else if (catalog::IsArgumentError(r))
    ReportSemanticError("Incorrect arguments(m2c)");
  else
    ReportSemanticError("Failed to translate peripheral event");
}

}  // namespace brisbc
