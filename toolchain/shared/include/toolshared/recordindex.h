// Index coding of object and library records: one byte for 0 to 127, two
// bytes (0x80 | bits 8-14, then bits 0-7) for 128 to 32,767.
#pragma once
#include <cstddef>
#include <cstdint>

namespace toolshared {

inline constexpr std::uint16_t kMaxRecordIndex = 0x7FFF;

// Writes the coded form into `out` (room for two bytes) and gives its length;
// 0 when the value does not fit the coding.
std::size_t EncodeRecordIndex(std::uint32_t value, std::uint8_t out[2]);

// True when a first byte announces the two-byte form.
constexpr bool IsLongRecordIndex(std::uint8_t first) { return (first & 0x80) != 0; }
constexpr std::uint16_t DecodeRecordIndex(std::uint8_t first, std::uint8_t second = 0) {
  return IsLongRecordIndex(first) ? static_cast<std::uint16_t>(((first & 0x7F) << 8) | second) : first;
}

}  // namespace toolshared
