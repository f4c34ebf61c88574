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
// Each byte of an 8-bit text as one unit, taken as a signed value (0xE9 -> 0xFFE9),
// as every narrow text entering the catalog is widened.
std::u16string FieldToWide(std::string_view field);
// EqualsNoCase(FieldToWide(field), text) without building the wide copy.
bool FieldEqualsNoCase(std::string_view field, std::u16string_view text);
// The same for two fields: both widened alike, so their bytes compare.
bool FieldEqualsNoCase(std::string_view field, std::string_view text);
// The low byte of each unit.
std::string WideToField(std::u16string_view text);
// Finds `needle` at or after `from`, ASCII letters without regard to case.
std::size_t FindNoCase(std::u16string_view text, std::u16string_view needle, std::size_t from = 0);
// Replaces every occurrence of `from` (exact) by `to`.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to);

}  // namespace catalog
