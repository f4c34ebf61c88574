// Look-ups in the pseudo-module "System": system variables and the argument
// definitions of system functions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

// The compiler reads a variable's type into 1,024 bytes.
inline constexpr std::size_t kMaxVariableTypeText = 1023;

// 1 with the type text; 2034 when "System" has no such variable; 2000 when its
// archive is missing; 2021 when the type text would not fit the caller's buffer.
std::int32_t GetVariableDefine(std::u16string_view name, std::u16string& typeText);
// The same for a name as the compiler passes it, without widening it first.
std::int32_t GetVariableDefine(std::string_view name, std::u16string& typeText);

// 1 with the definition (empty for a method without one); 2012 when the module
// is not "System" or has no such function; 2000 when its archive is missing.
std::int32_t GetArgDefine(std::string_view moduleName, std::u16string_view callText, std::u16string& definition);
std::int32_t GetArgDefine(std::string_view moduleName, std::string_view callText, std::u16string& definition);

// 1 with the [Param Check] entry of the module's method or System function
// `function` (typeof words separated by commas); 2012 when it has none, 2000
// when the module's archive is missing, 2021 when the entry would not fit the
// caller's buffer of 4096 bytes.
inline constexpr std::size_t kMaxParamCheckText = 4095;
std::int32_t GetParamCheck(std::string_view moduleName, std::string_view function, std::u16string& types);

// True when the template of the System function `name` expands its argument at
// `position` (from 0) as an option list ("?ARGn OPTION"): the choice its
// definition shows there only names what the list holds.
bool IsOptionListArgument(std::u16string_view name, std::int32_t position);

}  // namespace catalog
