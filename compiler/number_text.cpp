/*
 * Reads and writes the compiler's numbers as C text by hand and through charconv, so no locale
 * applies. Integers are parsed digit by digit with a flag for values past the signed 64-bit range.
 * Floats go through from_chars, with a result too large or too small for a double turned into
 * infinity or a signed zero. A constant's text has its leading "-", "!", "~" or blank applied to
 * the rest of it, recursively. Output uses fixed notation with six decimals, optionally trimmed.
 */
#include "number_text.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace brisbc {

std::int64_t ParseIntegerText(std::string_view text, bool* outOfRange) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // Only one sign is taken: "--5" has no digits after its first sign and reads as 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  bool beyond = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto d = static_cast<std::uint64_t>(text[i] - '0');
    // This is true when value * 10 + d would pass UINT64_MAX; the digits still accumulate,
    // wrapping, and the flag stays set.
    if (value > (UINT64_MAX - d) / 10) beyond = true;
    value = value * 10 + d;
  }
  // The magnitude of the most negative value is one more than the largest.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  // The flag is only ever set, never cleared, so the caller resets it before a parse.
  if (outOfRange && (beyond || value > limit)) *outOfRange = true;
  // Wraps as 64-bit two's complement, never overflows.
  return static_cast<std::int64_t>(negative ? 0 - value : value);
}

float ToFloat32(double v) {
  // Beyond the float range the conversion is undefined; say infinity.
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

float ParseFloatText(std::string_view text) { return ToFloat32(ParseDoubleText(text)); }

double ParseDoubleText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // from_chars takes a leading "-" but not a "+", so a "+" is skipped here.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: only the sign and the side matter.
    const bool negative = i < text.size() && text[i] == '-';
    // A "-" after the exponent mark means the magnitude was too small: "1e-999" gives 0.0,
    // "-1e999" gives minus infinity.
    const bool tiny = text.find_first_of("eE") != std::string_view::npos &&
                      text.find("-", text.find_first_of("eE")) != std::string_view::npos;
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  return value;
}

std::int64_t ConstantTextValue(std::string_view text, bool* outOfRange) {
  if (text.empty()) return 0;
  const auto inner = [&] { return static_cast<std::uint64_t>(ConstantTextValue(text.substr(1), outOfRange)); };
  switch (text[0]) {
    case '-':
      // A digit after "-" is read as one negative number, so "-9223372036854775808" stays in
      // range; any other "-" negates the rest, so "-'a'" gives -97.
      if (text.size() > 1 && text[1] >= '0' && text[1] <= '9') return ParseIntegerText(text, outOfRange);
      return static_cast<std::int64_t>(0 - inner());
    case '!': return inner() == 0 ? 1 : 0;
    case '~': return static_cast<std::int64_t>(~inner());
    case ' ': return static_cast<std::int64_t>(inner());
    case '\'': {
      // 'a', '\\', '\'', '\"'
      const std::size_t at = text.size() > 2 && text[1] == '\\' ? 2 : 1;
      return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    }
    default: return ParseIntegerText(text, outOfRange);
  }
}

std::string FormatInt64(std::int64_t v) { return std::to_string(v); }

std::string FormatFloat6(double v) {
  // The largest double in fixed notation has 309 integer digits; with sign, point and six decimals
  // it fits in 512.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

std::string FormatFloatTrimmed(double v) {
  std::string s = FormatFloat6(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // For example 2.5 becomes "2.500000" and then "2.5", and 3.0 becomes "3." and then "3.0".
  if (!s.empty() && s.back() == '.') s += '0';
  return s;
}

}  // namespace brisbc
