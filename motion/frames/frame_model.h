// The frame the frame page edits: two servo modules of 16 channels plus the
// row that moves them all. Plain data, so the frame files, the frame match and
// the tests work on it without any widget.
#pragma once
#include "kits/kit_preset.h"

#include <QString>
#include <algorithm>
#include <array>

namespace motion {

// How a servo reaches its target; 32-bit in memory and files, one byte in requests.
enum MoveMode : int {
  kModeTime = 0,
  kModeSpeed = 1,
  kModeFull = 2,
  kModeUnused = 3,  // only in frame requests: the channel sits this frame out
};

constexpr int kModules = 2;
constexpr int kMaxRowValue = 65535;  // speed and time
inline int ClampRowValue(int value) { return std::clamp(value, 0, kMaxRowValue); }

struct FrameRow {
  int enabled = 0;
  int position = 0;
  int mode = kModeTime;
  int speed = 0;
  int time = 0;
  int previousPosition = 0;  // before the user began to type into the position field
};

using FrameRows = std::array<std::array<FrameRow, kRows>, kModules>;

struct FrameModel {
  int frameId = 0;
  QString frameName;
  FrameRows rows{};
  std::array<int, kModules> positionAll{};  // the ALL row's position applies to the channels
  int module1InUse = 0;
  std::array<int, kModules> moduleIds{0, 1};
  int pendingEdit = -1;  // code of the field whose text changed last, -1 for none
  int presetApplied = 0;
};

}  // namespace motion
