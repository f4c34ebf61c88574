// The robot's two servo modules as the simulated board's servo manager sees
// them: 16 channels each (position, mode, value), signed offsets, a frame
// store keyed by slot and a version text. The modules are devices of their
// own: they keep their state across resets of the board.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace simboard {

inline constexpr int kServoModules = 2;
inline constexpr int kServoChannels = 16;
// A channel's mode: 0 time, 1 speed, 2 full speed, 3 not in the frame.
inline constexpr std::uint8_t kChannelOff = 3;

struct ServoChannel {
  std::uint8_t mode = kChannelOff;
  std::uint16_t position = 0;
  std::uint16_t value = 0;  // the time or the speed
};

using ServoFrame = std::array<ServoChannel, kServoChannels>;

struct ServoModule {
  std::uint8_t id = 0;  // the address the image carries
  ServoFrame channels{};
  std::array<std::int8_t, kServoChannels> offsets{};
  std::array<std::int8_t, kServoChannels> savedOffsets{};
  std::map<int, ServoFrame> frames;  // by slot
};

struct ServoModel {
  std::array<ServoModule, kServoModules> modules{};
  std::string version = "0045";
};

}  // namespace simboard
