// The emulator's self tests.
#include "spindle/exports.h"

extern "C" int _mask_compare(std::uint8_t value, const std::uint8_t* data, std::uint32_t count, std::uint8_t mask) {
  const std::uint32_t n = count & 0xFFFF;
  for (std::uint32_t i = 0; i < n; ++i)
    if ((value & mask) != (data[i] & mask)) return 0;
  return 1;
}
