/*
 * Function-local statics give one copy of each table, built on first use; Set keeps offsets in
 * range and folds the module number with & 1.
 */
#include "frame/editor_state.h"

#include <algorithm>

namespace motion {

void ServoOffsetTable::Set(int module, int channel, int value) {
  offsets[module & 1][channel] = std::clamp(value, kLowest, kHighest);
}

ServoOffsetTable& ServoOffsets() {
  static ServoOffsetTable table;
  return table;
}

KitFacts& PublishedKitFacts() {
  static KitFacts facts;
  return facts;
}

}  // namespace motion
