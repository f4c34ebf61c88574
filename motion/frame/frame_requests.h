// The requests the frame page sends to the servo modules, built from the frame
// alone, and the decoding of a frame read back from a module.
#pragma once
#include <vector>

#include "frames/frame_model.h"
#include "link/link_request.h"

namespace motion {

namespace request {
constexpr int kMoveAll = 3;
constexpr int kPlayFrame = 4;
constexpr int kStoreFrame = 5;
constexpr int kReadOffsets = 9;
}  // namespace request

// A module frame's sequence byte: module 0 goes alone (1) or first of two (0); module 1 always second (2).
int FrameSequence(int module, bool module1InUse);

// [position low, position high, value low, value high], the value the one the row's mode moves by;
// the position brought within the module's limits, the value within 0..kMaxRowValue, whatever the row holds.
LinkItem PositionItem(const FrameRow& row, int module);
LinkItem ByteItem(std::uint8_t value);

// Play a module's frame: header, zero item, then per channel its mode and position item, or 3 when not enabled.
std::vector<LinkItem> ModuleFrameRequest(const FrameModel& model, int module, int sequence);
// Store the frame under `frameId` in module 0 and, when module 1 is in use, module 1; one request.
std::vector<LinkItem> StoreFrameRequest(const FrameModel& model, int frameId);
// Move one channel (rows 0 to 15) in its own mode.
std::vector<LinkItem> MoveChannelRequest(const FrameModel& model, int module, int row);
// Move every enabled channel of the module to the ALL row's position, in its mode.
std::vector<LinkItem> MoveAllRequest(const FrameModel& model, int module);
// Bit k set when channel k of the module is enabled.
int EnabledChannelMask(const FrameModel& model, int module);
// The offsets request of a module.
std::vector<LinkItem> ReadOffsetsRequest(int module);

// One channel as a module keeps it in a stored frame.
struct StoredChannel {
  int mode = 0;
  int position = 0;
  int value = 0;
};
// Channel `channel` of a module's 32 read items (item 2c: mode; item 2c+1: position and value).
StoredChannel DecodeStoredChannel(const LinkItem* moduleItems, int channel);

}  // namespace motion
