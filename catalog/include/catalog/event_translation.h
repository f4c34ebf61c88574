// Translation of a peripheral event into the C function name of its procedure,
// recorded in the global lists 0 and 1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

struct EventFunction {
  std::int32_t result = 0;
  std::u16string functionName;  // "__M%dE_%d_%c()" when result is 1
};

// typeName at most 127 and instanceName at most 255 characters, else 2020.
EventFunction TranslateEvent(std::string_view typeName, std::string_view instanceName, std::u16string_view eventName,
                             std::int32_t id);

}  // namespace catalog
