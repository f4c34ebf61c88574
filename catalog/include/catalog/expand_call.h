// Bus statements (I2CIN, I2COUT, SERIN, SEROUT) and System functions, expanded
// from the definitions of the pseudo-module "System".
#pragma once
#include <cstdint>
#include <string_view>

#include "catalog/method_call.h"
#include "catalog/module.h"

namespace catalog {

// Each loads "System" into `module` (an empty module of the caller), fills the
// [Method] template of the call's name with its arguments and returns the C
// text. `typeList` may be null; `returnType` receives the method's return
// type id when the method is found; an empty `target` means no assignment.
CallText ExpandI2CCall(const std::int32_t* typeList, std::int32_t* returnType, CModule& module,
                       std::u16string_view call, std::u16string_view target);
CallText ExpandSerialCall(const std::int32_t* typeList, std::int32_t* returnType, CModule& module,
                          std::u16string_view call, std::u16string_view target);
CallText ExpandSystemCall(std::u16string_view target, std::int32_t* returnType, CModule& module,
                          std::u16string_view call);

}  // namespace catalog
