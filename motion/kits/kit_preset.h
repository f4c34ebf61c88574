// The kits' start values in "Preset.ini" beside the program: position limits,
// and the start position and enable flag of every channel of both modules.
#pragma once
#include <QString>
#include <algorithm>
#include <array>

namespace motion {

inline constexpr char kKitPresetFile[] = "Preset.ini";
constexpr int kChannels = 16;
constexpr int kRows = kChannels + 1;  // the channels, then the row that moves them all
constexpr int kAllRow = kChannels;

constexpr int kDefaultLowest = 800;
constexpr int kDefaultHighest = 2200;

struct KitPositionLimits {
  std::array<int, 2> lowest{kDefaultLowest, kDefaultLowest};
  std::array<int, 2> highest{kDefaultHighest, kDefaultHighest};

  // The module's highest position; a highest below the lowest counts as the lowest.
  int Highest(int module) const { return std::max(lowest[module], highest[module]); }
  // A position of the module brought within its limits.
  int Clamp(int module, int position) const { return std::clamp(position, lowest[module], Highest(module)); }
};
using KitStartPositions = std::array<std::array<int, kRows>, 2>;

// Process-wide, as the frame page's sliders and the frame files read them.
KitPositionLimits& PositionLimits();
KitStartPositions& StartPositions();

// The enable flags that the frame page keeps per row, and its flag that module 1 is enabled.
struct KitEnableFlags {
  std::array<std::array<int, kRows>, 2> enabled{};
  int module1Enabled = 0;
};

// Reads the limits and the kit's sections into PositionLimits(),
// StartPositions() and `flags`. A value that is not a number leaves what was
// there; a position outside the limits becomes their middle.
void LoadKitPreset(int kitIndex, KitEnableFlags& flags);

// "RobV2" in [Setting]: the robot kit is of version 2 without asking.
bool RobotVersion2Preset();
void WriteRobotVersion2Preset();

}  // namespace motion
