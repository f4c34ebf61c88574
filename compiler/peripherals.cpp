/*
 * Parses a peripheral declaration, checks that its module type's definition exists and that its ID
 * lies in 0..31 and is not already taken, then registers it in the symbol table, the parser's
 * peripheral records and the catalog. Each error is reported and parsing goes on, so the later
 * steps still run with the parsed values.
 */
#include <algorithm>

#include "catalog_bridge.h"
#include "module_definition.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {
// The ID is compared as 64 bits, before it is narrowed to int.
constexpr std::int64_t kMaxPeripheralId = 31;
// The catalog takes each text of a peripheral through a buffer of 2048 bytes.
constexpr std::size_t kMaxPeripheralText = 2047;
}  // namespace

// Peripheral = "peripheral" Identifier "as" Identifier "@" IntegerConstant
void CParser::ParsePeripheralDeclaration() {
  Expect(kPeripheral);
  std::string name, nameSource, moduleType, typeSource;
  ParseIdentifier(name, nameSource);
  Expect(kAs);
  ParseIdentifier(moduleType, typeSource);
  if (!ModuleDefinitionExists(moduleType)) ReportSemanticError("'" + moduleType + ".arf' doesn't exist!");
  Expect(kAt);
  std::int64_t id;
  std::string idText;
  bool notInteger;
  ParseIntegerConstant(id, idText, notInteger);
  if (notInteger)
    ReportSemanticError("Module ID must be a type of integer");
  else if (id < 0 || id > kMaxPeripheralId)
    ReportSemanticError("Module ID must be 0 to 31");
  // Each ID enters the list once; a second declaration with the same ID is reported and leaves the
  // list unchanged.
  if (std::find(peripheralIds_.begin(), peripheralIds_.end(), id) != peripheralIds_.end())
    ReportSemanticError("duplicated peripheral address");
  else
    peripheralIds_.push_back(id);
  const int peripheralId = static_cast<int>(id);
  symbols_->NewObj(name, kKindPeripheral, peripheralId, moduleType);
  AddPeripheralRecord(moduleType, name, peripheralId);
  // The catalog gets the name only when both texts fit its buffer; the symbol and record are added
  // either way.
  if (moduleType.size() > kMaxPeripheralText || name.size() > kMaxPeripheralText)
    ReportSemanticError("peripheral declaration is too long!");
  else
    catalog::WritePeripheralName(moduleType, name, static_cast<std::uint16_t>(peripheralId));
}

}  // namespace brisbc
