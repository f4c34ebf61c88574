// What the frame match dialog works with apart from its widgets: how many
// frame slots the modules offer, the FrameMatch.txt record of which file went
// to which slot, frames read out of the modules as frame files, and the store
// request that sends a frame file into a slot.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "frames/frame_file.h"
#include "link/link_request.h"

namespace motion {

inline constexpr char kFrameMatchFile[] = "ServoFrame/FrameMatch.txt";
// Slot numbers travel in one byte of every frame request.
constexpr int kMatchSlotLimit = 256;
constexpr int kStoreCommand = 5;

// 120 slots; 250 when both modules are of version 45 or more; more for
// version 60, but never beyond what one byte numbers.
int MatchSlotCount(int version0, int version1);

// "Frame %d": a module list entry that no file was matched with yet.
QString FrameSlotText(int slot);

// The FrameMatch.txt value of a slot: "=>", blanks that keep the names in one
// column, then the entry or "none".
std::string MatchListValue(int slot, const QString& entry);

// One section "Module<id>" per module, key "Frame <slot>" per entry; the file
// is replaced as a whole, so no slot of an earlier, longer list lingers.
bool WriteFrameMatchList(const QString& path, const std::array<int, kModules>& moduleIds,
                         const std::array<QStringList, kModules>& entries);

// The frame a file records for frames read from the modules: `replies` holds
// 32 items per module as ReadFrameFromModule delivers them; modules without a
// selected slot get their rows off at the kit's preset positions.
FrameModel FrameFromModules(int frameId, const std::array<int, kModules>& moduleIds,
                            const std::array<bool, kModules>& selected, const LinkItem* replies,
                            const FrameLimits& limits = FrameLimits::FromKit());

// The store request of one module's part of a frame into `slot`.
std::vector<LinkItem> StoreRequest(const LoadedFrame& frame, int module, int slot);

}  // namespace motion
