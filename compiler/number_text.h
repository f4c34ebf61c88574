// Numbers as the compiler reads and writes them in C text, always in the
// "C" locale.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace brisbc {

// The leading signed decimal number of a text; 0 when it holds none. When
// given, `outOfRange` is set for a number outside the signed 64-bit range,
// whose value then wraps.
std::int64_t ParseIntegerText(std::string_view text, bool* outOfRange = nullptr);
// A double as the nearest 32-bit float; infinity beyond the float range.
float ToFloat32(double v);
// The leading decimal float of a text, as a 32-bit float; 0 when it holds none.
float ParseFloatText(std::string_view text);
// The same in double precision.
double ParseDoubleText(std::string_view text);
// The value of a constant's C text as the expression levels write it: a
// decimal number, a character constant in apostrophes, or either after "-",
// "!" or "~" (a blank may stand between two signs); `outOfRange` as above.
std::int64_t ConstantTextValue(std::string_view text, bool* outOfRange = nullptr);

std::string FormatInt64(std::int64_t v);
// "%f": six decimals.
std::string FormatFloat6(double v);
// "%f" with trailing zeros removed, and "0" after a final ".".
std::string FormatFloatTrimmed(double v);

}  // namespace brisbc
