/*
 * Turns the frame model into the byte items of link requests for playing, storing and moving
 * frames and for reading offsets. Each request opens with a RequestHeader. Frame requests then add
 * four zero bytes and, for each channel, a mode byte followed by a four-byte position-and-value
 * item, low byte first.
 */
#include "frame/frame_requests.h"

namespace motion {
namespace {

std::uint8_t Low(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t High(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

int Word(const LinkItem& item, int at) { return item.data[at] | (item.data[at + 1] << 8); }

void AppendChannels(std::vector<LinkItem>& items, const FrameModel& model, int module) {
  for (int c = 0; c < kChannels; ++c) {
    const FrameRow& row = model.rows[module][c];
    if (row.enabled) {
      items.push_back(ByteItem(static_cast<std::uint8_t>(row.mode)));
      items.push_back(PositionItem(row, module));
    } else {
      // A disabled channel adds only its mode byte and no position item.
      items.push_back(ByteItem(kModeUnused));
    }
  }
}

}  // namespace

int FrameSequence(int module, bool module1InUse) {
  // Module 1 always uses sequence 2; module 0 uses 0 when module 1 also takes part, otherwise 1.
  if (module == 1) return 2;
  return module1InUse ? 0 : 1;
}

LinkItem PositionItem(const FrameRow& row, int module) {
  // Only the time and speed modes carry a value, and any other mode sends 0; the value is held by
  // ClampRowValue and the position by the module's limits.
  const int value = ClampRowValue(row.mode == kModeTime ? row.time : row.mode == kModeSpeed ? row.speed : 0);
  const int position = PositionLimits().Clamp(module, row.position);
  LinkItem item;
  item.data[0] = Low(position);
  item.data[1] = High(position);
  item.data[2] = Low(value);
  item.data[3] = High(value);
  item.count = 4;
  return item;
}

LinkItem ByteItem(std::uint8_t value) {
  LinkItem item;
  item.data[0] = value;
  item.count = 1;
  return item;
}

std::vector<LinkItem> ModuleFrameRequest(const FrameModel& model, int module, int sequence) {
  std::vector<LinkItem> items{RequestHeader(static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(module),
                                            request::kPlayFrame),
                              ZeroItem(4)};
  AppendChannels(items, model, module);
  return items;
}

std::vector<LinkItem> StoreFrameRequest(const FrameModel& model, int frameId) {
  std::vector<LinkItem> items;
  for (int module = 0; module < kModules; ++module) {
    // Module 0 is always stored; module 1 only when the model marks it in use, with the frame id
    // in the header's first field.
    if (module == 1 && !model.module1InUse) break;
    items.push_back(RequestHeader(static_cast<std::uint8_t>(frameId), static_cast<std::uint8_t>(module),
                                  request::kStoreFrame));
    items.push_back(ZeroItem(4));
    AppendChannels(items, model, module);
  }
  return items;
}

std::vector<LinkItem> MoveChannelRequest(const FrameModel& model, int module, int row) {
  const FrameRow& r = model.rows[module][row];
  return {RequestHeader(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(module),
                        static_cast<std::uint8_t>(r.mode)),
          PositionItem(r, module)};
}

int EnabledChannelMask(const FrameModel& model, int module) {
  int mask = 0;
  for (int c = 0; c < kChannels; ++c)
    if (model.rows[module][c].enabled) mask |= 1 << c;
  return mask;
}

std::vector<LinkItem> MoveAllRequest(const FrameModel& model, int module) {
  const FrameRow& all = model.rows[module][kAllRow];
  const int mask = EnabledChannelMask(model, module);
  LinkItem maskItem;
  maskItem.data[0] = Low(mask);
  maskItem.data[1] = High(mask);
  maskItem.count = 2;
  // The all-row mode sits in the header field that other requests use for the sequence or row,
  // followed by its position and the two-byte mask.
  return {RequestHeader(static_cast<std::uint8_t>(all.mode), static_cast<std::uint8_t>(module), request::kMoveAll),
          PositionItem(all, module), maskItem};
}

std::vector<LinkItem> ReadOffsetsRequest(int module) {
  return {RequestHeader(0, static_cast<std::uint8_t>(module), request::kReadOffsets), ZeroItem(4)};
}

StoredChannel DecodeStoredChannel(const LinkItem* moduleItems, int channel) {
  // Expects two items per channel, mode then motion, counted from the module's first channel item;
  // the motion item holds position then value.
  const LinkItem& mode = moduleItems[2 * channel];
  const LinkItem& motion = moduleItems[2 * channel + 1];
  return {mode.data[0], Word(motion, 0), Word(motion, 2)};
}

}  // namespace motion
