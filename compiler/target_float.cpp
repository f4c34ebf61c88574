#include "target_float.h"

#include <cmath>

namespace brisbc {

std::array<std::uint8_t, 4> DoubleToTargetFloat(double value, int size) {
  std::array<std::uint8_t, 4> out{};
  if (size != 3) size = 4;
  if (value == 0 || std::isnan(value)) return out;
  std::uint32_t sign = 0;
  if (value < 0) {
    sign = 1;
    value = -value;
  }
  const int fractionBits = (size - 1) * 8 - 1;  // after the leading 1
  std::uint32_t magnitude;
  if (std::isinf(value)) {
    magnitude = 0xFFu << fractionBits;
  } else {
    int e2;
    const double m = std::frexp(value, &e2) * 2;  // in [1, 2)
    const int e = e2 - 1;
    // The leading 1, the fraction bits and one more bit that decides rounding.
    const auto bits = static_cast<std::uint64_t>(std::ldexp(m, fractionBits + 1));
    const std::uint32_t fraction = static_cast<std::uint32_t>(bits >> 1) & ((1u << fractionBits) - 1);
    const std::uint32_t exponent = static_cast<std::uint32_t>(e + 127) & 0xFF;
    magnitude = (exponent << fractionBits) | fraction;
    if (bits & 1) ++magnitude;
  }
  if (size == 4) {
    const std::uint32_t word = (sign << 31) | (magnitude & 0x7FFFFFFF);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
  } else {
    // Low fraction byte, the sign beside the top fraction bits, the exponent.
    out[0] = static_cast<std::uint8_t>(magnitude & 0xFF);
    out[1] = static_cast<std::uint8_t>((sign << 7) | ((magnitude >> 8) & 0x7F));
    out[2] = static_cast<std::uint8_t>((magnitude >> 15) & 0xFF);
  }
  return out;
}

}  // namespace brisbc
