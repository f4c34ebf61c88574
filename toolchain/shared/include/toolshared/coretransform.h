// The byte transform of the core archives (Lib/KSM*.cor): a zip file stored
// with every byte turned by one fixed, keyless operation that does not depend
// on the byte's position, so an archive can be turned back piece by piece.
#pragma once
#include <cstddef>
#include <cstdint>

namespace toolshared {

// Rotate left by 3, then flip the bits of 0xA5; PlainCoreByte undoes it.
constexpr std::uint8_t StoredCoreByte(std::uint8_t plain) {
  return static_cast<std::uint8_t>(((plain << 3) | (plain >> 5)) ^ 0xA5);
}
constexpr std::uint8_t PlainCoreByte(std::uint8_t stored) {
  const std::uint8_t x = static_cast<std::uint8_t>(stored ^ 0xA5);
  return static_cast<std::uint8_t>((x >> 3) | (x << 5));
}

inline void StoreCoreBytes(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = StoredCoreByte(data[i]);
}
inline void PlainCoreBytes(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = PlainCoreByte(data[i]);
}

}  // namespace toolshared
