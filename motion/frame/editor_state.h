// The editor state that the frame page publishes for the other pages and
// dialogs: the kit's module kinds and in-use flags, and the servo offsets.
// One process-wide copy each, owned here; all are used on the GUI thread.
#pragma once
#include <array>

#include "kits/kit_preset.h"

namespace motion {

// The servo offsets of both modules, -128 to 127 per channel. The frame page
// fills them from the modules and from the offsets dialog; program generation
// reads them.
struct ServoOffsetTable {
  static constexpr int kLowest = -128;
  static constexpr int kHighest = 127;
  std::array<std::array<int, kChannels>, 2> offsets{};

  int At(int module, int channel) const { return offsets[module & 1][channel]; }
  // Stores `value`, held inside -128..127.
  void Set(int module, int channel, int value);
};

ServoOffsetTable& ServoOffsets();

// What the frame page copies from the kit selection when it opens.
struct KitFacts {
  std::array<int, 2> moduleKind{499, 499};  // string numbers of the kinds (kits/kit_table.h)
  std::array<int, 2> moduleInUse{0, 0};     // 1 when the module takes part in frames
};

KitFacts& PublishedKitFacts();

}  // namespace motion
