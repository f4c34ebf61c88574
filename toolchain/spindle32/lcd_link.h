// The LCD simulator link: the emulator's LCD mode and the conversion of the
// LCD controller's display memory into rows of eight bytes.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace spindle {

inline constexpr std::size_t kLcdHeader = 8;
inline constexpr std::size_t kLcdData = 128;
inline constexpr std::size_t kLcdMaxBlock = 256;  // the exchange buffer holds 8 + 256 bytes
inline constexpr std::size_t kLcdDriverBlock = 1280;

// The converted rows (128 bytes) for an LCD of type 9 or 12 from the header
// and the data that followed it.
std::array<std::uint8_t, kLcdData> ConvertLcdType9(std::span<const std::uint8_t, kLcdHeader> header,
                                                   std::span<const std::uint8_t> data);
std::array<std::uint8_t, kLcdData> ConvertLcdType12(std::span<const std::uint8_t, kLcdHeader> header,
                                                    std::span<const std::uint8_t> data);

// Ends the LCD simulator before a fast download, when one runs.
void CloseLcdSimulator();

}  // namespace spindle
