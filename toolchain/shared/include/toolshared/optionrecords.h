// The records of an option file (.OPT) that the loader and the BOT generator
// read: the header, the comments (class 1 names the chip) and the socket
// blocks of the emulator chips.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace toolshared {

// Far beyond any chip's option file: a larger file, like a named pipe or a
// device, is not opened.
inline constexpr std::size_t kMostOptionFileBytes = std::size_t{4} << 20;

inline constexpr std::uint8_t kOptionHeaderRecord = 0x48;
inline constexpr std::uint8_t kOptionCommentRecord = 0x88;
inline constexpr std::uint8_t kOptionSocketRecord = 0x60;
inline constexpr std::uint8_t kChipNameCommentClass = 1;

// A socket block's body: socket number, ID, version, a 16-bit type, a 32-bit
// zero, the 16-bit option count n, then the n option bytes.
inline constexpr std::size_t kSocketCountOffset = 9;
inline constexpr std::size_t kSocketOptionsOffset = 11;

struct SocketBlock {
  std::uint8_t socket = 0;
  std::uint8_t id = 0;
  std::uint8_t version = 0;
  std::span<const std::uint8_t> options;
};

// The block, or nothing when the body is shorter than its count says.
std::optional<SocketBlock> ParseSocketBlock(std::span<const std::uint8_t> body);

}  // namespace toolshared
