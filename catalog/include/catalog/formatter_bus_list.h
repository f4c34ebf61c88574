// The bracketed formatter list of a bus statement (SERIN, SEROUT, I2CIN,
// I2COUT) turned into C text, one formatter function of "System" per item.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/call_definitions.h"
#include "catalog/module.h"

namespace catalog {

// `typeIndex` is the position of the list's first item in the argument type
// list. Returns the C text or a "~~" marker; an item that no formatter
// function takes is "~~Incorrect Arg", never dropped.
std::u16string ExpandSerialFormatters(const std::vector<BusCallDef>& defs, const CModule& system, int typeIndex,
                                      std::u16string_view statement, std::u16string_view argument,
                                      const std::int32_t* typeList);
std::u16string ExpandI2CFormatters(const std::vector<BusCallDef>& defs, const CModule& system, int typeIndex,
                                   std::u16string_view statement, std::u16string_view argument,
                                   const std::int32_t* typeList);

}  // namespace catalog
