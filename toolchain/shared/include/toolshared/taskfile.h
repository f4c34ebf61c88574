// The task file (.TSK): a 32-byte header, then the program image.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace toolshared {

inline constexpr std::size_t kTaskHeaderSize = 32;
inline constexpr std::size_t kTaskVersionOffset = 2;
inline constexpr std::size_t kTaskVersionSize = 6;
inline constexpr std::size_t kTaskImageOffsetField = 8;
inline constexpr std::size_t kTaskImageSizeField = 12;
inline constexpr std::size_t kTaskChipNameOffset = 16;
inline constexpr std::size_t kTaskChipNameSize = 16;
// Far beyond any chip's program memory: a larger file is no task file.
inline constexpr std::size_t kMostTaskFileBytes = std::size_t{64} << 20;

// "TK", the version text, the image offset 32, the image size and the chip
// name, each text cut so that its terminating zero still fits its field.
std::array<std::uint8_t, kTaskHeaderSize> EncodeTaskHeader(std::string_view version, std::uint32_t imageSize,
                                                           std::string_view chipName);

}  // namespace toolshared
