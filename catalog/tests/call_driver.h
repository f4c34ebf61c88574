// Expands one System or bus call as the dispatch of method calls would, with
// the compiler's 15-entry type list (255 past the given codes).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/expand_call.h"
#include "catalog/module.h"

namespace catalog_test {

inline catalog::CallText ExpandCall(std::u16string_view call, const std::vector<std::int32_t>& typeCodes,
                                    std::u16string_view target = {}, std::int32_t* returnType = nullptr) {
  std::int32_t types[15];
  std::fill(std::begin(types), std::end(types), 255);
  std::copy(typeCodes.begin(), typeCodes.end(), types);
  catalog::CModule module;
  if (call.starts_with(u"I2C")) return catalog::ExpandI2CCall(types, returnType, module, call, target);
  if (call.starts_with(u"SER")) return catalog::ExpandSerialCall(types, returnType, module, call, target);
  return catalog::ExpandSystemCall(target, returnType, module, call);
}

}  // namespace catalog_test
