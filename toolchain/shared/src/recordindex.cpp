/*
 * Values below 0x80 take one byte. Values up to kMaxRecordIndex take two, high part first with bit
 * 7 set, so 0x81 gives 80 81. A result of 0 means refused.
 */
#include "toolshared/recordindex.h"

namespace toolshared {

std::size_t EncodeRecordIndex(std::uint32_t value, std::uint8_t out[2]) {
  if (value < 0x80) {
    out[0] = static_cast<std::uint8_t>(value);
    return 1;
  }
  if (value > kMaxRecordIndex) return 0;
  out[0] = static_cast<std::uint8_t>(0x80 | (value >> 8));
  out[1] = static_cast<std::uint8_t>(value & 0xFF);
  return 2;
}

}  // namespace toolshared
