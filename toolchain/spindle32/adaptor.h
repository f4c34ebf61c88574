// Requests to the emulator over its USB adaptor (port 2).
#pragma once
#include <cstdint>
#include <span>

namespace spindle {

inline constexpr int kAdaptorPort = 2;
inline constexpr std::uint16_t kSetBreakRegisterCommand = 0x30;

// Sends one request frame (command, 16-bit parameter, data); 1 sent, 0 not.
int SendAdaptorCommand(std::uint16_t command, std::uint16_t parameter, std::span<const std::uint8_t> data);

}  // namespace spindle
