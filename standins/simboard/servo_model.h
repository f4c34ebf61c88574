// The robot's servo modules as the simulated board's servo manager sees them:
// each answers at its own bus id, with 16 channels (position, mode, value),
// signed offsets, a frame store keyed by slot and a version text. The modules
// are devices of their own: they keep their state across resets of the board.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace simboard {

// The servo manager addresses two modules: 0 the left, 1 the right.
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
  std::uint8_t id = 0;  // the module's bus address, set on the module itself
  std::string version = "0045";
  ServoFrame channels{};
  std::array<std::int8_t, kServoChannels> offsets{};
  std::array<std::int8_t, kServoChannels> savedOffsets{};
  std::map<int, ServoFrame> frames;  // by slot
};

struct ServoModel {
  std::vector<ServoModule> modules;  // the modules on the robot's bus
  // The module that answers at bus id `id`; nullptr when none does.
  ServoModule* AtId(std::uint8_t id) {
    for (ServoModule& m : modules)
      if (m.id == id) return &m;
    return nullptr;
  }
};

}  // namespace simboard
