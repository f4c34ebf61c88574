// Filling the call templates of bus statements and System functions with the
// call's arguments. Expanders report failure inside their result text, as one
// of the "~~" markers, which MarkerToCode turns into a result code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/call_definitions.h"
#include "catalog/module.h"

namespace catalog {

inline constexpr std::u16string_view kMarkAddressFlag = u"~~Address Flag";
inline constexpr std::u16string_view kMarkIncorrectFormatter = u"~~Incorrect Formatter";
inline constexpr std::u16string_view kMarkIncorrectRepArg = u"~~Incorrect REP Arg";
inline constexpr std::u16string_view kMarkIncorrectSkipArg = u"~~Incorrect SKIP Arg";
inline constexpr std::u16string_view kMarkIncorrectDef = u"~~Incorrect DEF";
inline constexpr std::u16string_view kMarkIncorrectArg = u"~~Incorrect Arg";
inline constexpr std::u16string_view kMarkConstantToVariable = u"~~Cannot convert constant to variable";
inline constexpr std::u16string_view kMarkConstantNotAccepted = u"~~Constant value not except";
inline constexpr std::u16string_view kMarkFormatterCountZero = u"~~ICCOF";

// 2030 for the empty text, the marker's code, or 1 for any other text.
std::uint32_t MarkerToCode(std::u16string_view text);

// The C character constant of c; a quote or backslash is escaped, a byte
// without a printable ASCII form written as its code.
std::u16string CharConstant(char16_t c);

// The characters of a string literal as the compiler writes it in C: the
// text from its first double quote to the closing one, where "\\" and "\""
// stand for one backslash and one quote.
std::u16string LiteralCharacters(std::u16string_view literal);

// `indexShiftFlag` lives for one statement's expansion: once the third argument
// was substituted, "%ARG5%" reads the fifth argument instead of the fourth.
std::u16string ExpandSerialArguments(std::int32_t& indexShiftFlag, const CModule& system,
                                     std::u16string_view statement, std::u16string_view callTemplate,
                                     const std::vector<std::u16string>& arguments,
                                     const std::vector<BusCallDef>& defs, const std::int32_t* typeList);
std::u16string ExpandI2CArguments(const CModule& system, std::u16string_view statement,
                                  std::u16string_view callTemplate, const std::vector<std::u16string>& arguments,
                                  const std::vector<BusCallDef>& defs, const std::int32_t* typeList);
std::u16string ExpandSystemArguments(std::u16string_view function, std::u16string_view callTemplate,
                                     const std::vector<std::u16string>& arguments,
                                     const std::vector<SystemParamDef>& params);

}  // namespace catalog
