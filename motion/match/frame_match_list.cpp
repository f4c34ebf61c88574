/*
 * Holds the frame match logic that needs no widget. MatchSlotCount derives the slot count from the
 * older module version. FrameSlotText and MatchListValue give a slot's default entry and its
 * stored text, and WriteFrameMatchList gathers every module's entries into one profile write that
 * starts from an empty file. FrameFromModules turns the replies of module reads into a frame file
 * model, and StoreRequest builds the link items that store one module's part of a loaded frame
 * into a slot.
 */
#include "match/frame_match_list.h"

#include <QRegularExpression>
#include <algorithm>

#include "frame/frame_requests.h"
#include "link/robot_link.h"
#include "platform/binio.h"
#include "platform/ini.h"

namespace motion {
namespace {

constexpr int kSlotsOfVersion60 = 2500;
constexpr int kManySlotsVersion = 60;

}  // namespace

int MatchSlotCount(int version0, int version1) {
  // The older version decides, so the lists fit both modules: versions 60 and 45 give the
  // version-45 count.
  const int older = std::min(version0, version1);
  const int count = older >= kManySlotsVersion   ? kSlotsOfVersion60
                    : older >= kLargeFramesVersion ? kLargeMaxFrameId
                                                   : kStartMaxFrameId;
  // Version 60's 2500 slots are capped to kMatchSlotLimit, 256.
  return std::min(count, kMatchSlotLimit);
}

QString FrameSlotText(int slot) { return QStringLiteral("Frame %1").arg(slot); }

std::string MatchListValue(int slot, const QString& entry) {
  // The blanks shrink as digits grow, so names line up: slot 7 gives "=>   x", slot 42 gives "=>
  // x" and slot 123 gives "=> x".
  const char* blanks = slot < 10 ? "   " : slot < 100 ? "  " : " ";
  static const QRegularExpression untouched(QStringLiteral("^Frame \\d+$"),
                                            QRegularExpression::CaseInsensitiveOption);
  // An entry still reading "Frame n", in any case, means no file was matched, and it is stored as
  // "none".
  const QString shown = untouched.match(entry).hasMatch() ? QStringLiteral("none") : entry;
  return std::string("=>") + blanks + shown.toStdString();
}

bool WriteFrameMatchList(const QString& path, const std::array<int, kModules>& moduleIds,
                         const std::array<QStringList, kModules>& entries) {
  // One profile write per slot and module, read and stored once: hundreds of separate writes
  // would each rewrite the file. Two modules of the same id share one section, the later
  // values winning.
  std::vector<std::array<std::string, 3>> texts;
  for (int m = 0; m < kModules; ++m)
    for (int slot = 0; slot < entries[m].size(); ++slot)
      texts.push_back({"Module" + std::to_string(moduleIds[m]), FrameSlotText(slot).toStdString(),
                       MatchListValue(slot, entries[m][slot])});
  std::vector<plat::ini::Entry> writes;
  writes.reserve(texts.size());
  for (const auto& [section, key, value] : texts) writes.push_back({section, key, value});
  // kEmpty starts from an empty profile, so only these entries end up in the file.
  return plat::ini::WriteStrings(path.toStdString(), writes, plat::ini::Start::kEmpty);
}

FrameModel FrameFromModules(int frameId, const std::array<int, kModules>& moduleIds,
                            const std::array<bool, kModules>& selected, const LinkItem* replies,
                            const FrameLimits& limits) {
  FrameModel model;
  model.frameId = frameId;
  model.moduleIds = moduleIds;
  model.module1InUse = 1;  // the rows carry their own flags
  for (int m = 0; m < kModules; ++m) {
    for (int row = 0; row < kRows; ++row) {
      FrameRow& r = model.rows[m][row];
      // Every row starts off, at the kit's preset position with full mode. Rows of unselected
      // modules and the all-channels row stay that way.
      r = FrameRow{0, limits.presets[m][row], kModeFull, 0, 0};
      if (!selected[m] || row == kAllRow) continue;
      // Each row takes two consecutive reply items, and module m's block starts at 32*m: row 3 of
      // module 1 uses items 38 and 39.
      const LinkItem& mode = replies[32 * m + 2 * row];
      const LinkItem& motion = replies[32 * m + 2 * row + 1];
      // A channel the stored frame leaves out stays off in the file.
      if (mode.data[0] > kModeFull) continue;
      // Both values are little-endian 16-bit: data bytes 0x10 and 0x02 give 0x0210, which is 528.
      const int position = motion.data[0] | (motion.data[1] << 8);
      const int value = motion.data[2] | (motion.data[3] << 8);
      r.enabled = 1;
      // The read position is clamped to the module's limits before it is kept.
      r.position = limits.limits.Clamp(m, position);
      r.mode = mode.data[0];
      // In speed mode the value is the speed and time is zero; in any other mode it is the time.
      r.speed = r.mode == kModeSpeed ? value : 0;
      r.time = r.mode == kModeSpeed ? 0 : value;
    }
  }
  return model;
}

// The header carries slot, module and command 5, with slot cast to one byte, which is why
// MatchSlotCount stays within 256. ZeroItem(4) follows, then each channel adds either one
// unused-mode byte when disabled, or a mode byte and its position item.
std::vector<LinkItem> StoreRequest(const LoadedFrame& frame, int module, int slot) {
  std::vector<LinkItem> items = {RequestHeader(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(module),
                                               kStoreCommand),
                                 ZeroItem(4)};
  for (int ch = 0; ch < kChannels; ++ch) {
    const FrameRow& r = frame.rows[module][ch];
    if (!r.enabled) {
      items.push_back(ByteItem(kModeUnused));
      continue;
    }
    items.push_back(ByteItem(static_cast<std::uint8_t>(r.mode)));
    items.push_back(PositionItem(r, module));
  }
  return items;
}

}  // namespace motion
