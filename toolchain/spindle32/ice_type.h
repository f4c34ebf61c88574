// The emulator type from the chip configuration: the [ICE_TYPE] lines against
// the emulator's identification, and the circuit of a type in [FPGA].
#pragma once
#include <array>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace spindle {

// The circuit name a caller's buffer receives at most (the zero follows).
inline constexpr std::size_t kMaxCircuitName = 63;

// A number as the chip configuration writes it: blanks and tabs, then digits;
// a final "H" hexadecimal, "O" octal, "B" binary, else decimal. `at` moves behind it.
std::uint32_t ParseIceNumber(std::string_view text, std::size_t& at);

struct IceTypeLine {
  std::uint32_t iceType = 0;
  std::uint32_t socket3Type = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> boards;  // type and version
};

// Nothing when the line has fewer than two commas.
std::optional<IceTypeLine> ParseIceTypeLine(std::string_view line);

// True when the line fits the identification (core, sockets 0-2 as pairs;
// socket 3's type apart); 255 matches anything.
bool IceTypeMatches(const IceTypeLine& line, const std::array<std::uint8_t, 12>& identification);

// The type of the first [ICE_TYPE] line of the plain configuration that fits
// the identification; 0 when the section is missing, no line fits, or a line
// does not read (said as "Internal Error: Invaild [ICE_TYPE]").
int ReadIceType(std::FILE* plain, const std::array<std::uint8_t, 12>& identification);

}  // namespace spindle
