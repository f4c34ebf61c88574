// Small UTF-16 text helpers shared by the catalog's parsers and look-ups.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

// ASCII letters compare without regard to case, as the definitions need.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
// Removes any of `chars` from both ends.
std::u16string Trim(std::u16string_view text, std::u16string_view chars = u" \t");
// The C runtime's decimal conversion: leading white space, optional sign, digits.
std::int32_t DecimalValue(std::u16string_view text);
// Each byte of an 8-bit record field as one unit (0..255).
std::u16string FieldToWide(std::string_view field);

}  // namespace catalog
