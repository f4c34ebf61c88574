// Frame files: one frame of the frame page on disk, as INI text (.ftxt) or as a
// 692-byte binary record (.frm). Reading never touches the page's model: it
// fills a LoadedFrame, and only a complete, valid file is committed.
#pragma once
#include "frames/frame_model.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace motion {

inline constexpr char kFrameFileFilter[] = "Frame Text Files (*.ftxt)|*.ftxt|Frame Files (*.frm)|*.frm||";
inline constexpr char kFrameTextExtension[] = "ftxt";
inline constexpr char kFrameBinaryExtension[] = "frm";
constexpr std::size_t kFrameBinarySize = 692;

enum class FrameFileFormat { kText, kBinary };
// ".frm" (any case) is binary; every other name is text.
FrameFileFormat FrameFileFormatOf(const QString& path);

enum class FrameFileStatus {
  kOk,
  kCreateFailed,   // string 36876 "Failed to create '%s'." with the path
  kOpenFailed,     // string 36877 "Failed to open '%s'" with the path
  kInvalidFormat,  // string 119 "Invalid File Format"
};

// What a frame file holds, clamped into the kit's limits. Nothing in it has
// reached the page yet.
struct LoadedFrame {
  int frameId = 0;
  FrameRows rows{};
  std::array<int, kModules> positionAll{};
};

struct FrameReadResult {
  FrameFileStatus status = FrameFileStatus::kOk;
  LoadedFrame frame;
};

// Where the reader takes the position limits and the preset positions of
// missing .ftxt rows; the process-wide kit values unless a caller names others.
struct FrameLimits {
  KitPositionLimits limits;
  KitStartPositions presets{};
  static FrameLimits FromKit();
};

// The text of one .ftxt row as the writer writes it.
std::string FrameChannelLine(const FrameRow& row, bool enabled);
std::string FrameAllLine(const FrameRow& row, bool enabled, int positionAll);

// The 692 bytes of a .frm file.
std::vector<std::uint8_t> EncodeFrameBinary(const FrameModel& model);

// Writes `model` to `path` in the format of its extension. An existing file of
// any kind is replaced as a whole, never merged into; a failed write leaves it
// as it was.
FrameFileStatus WriteFrameFile(const QString& path, const FrameModel& model);

// Reads `path` in the format of its extension into a scratch frame. A short,
// malformed or unreadable file yields a status other than kOk.
FrameReadResult ReadFrameFile(const QString& path, const FrameLimits& limits = FrameLimits::FromKit());

// A loaded frame id the modules cannot take: the loader asks string 137 and
// then the frame number dialog before it commits. Negative ids count too.
inline bool FrameIdNeedsAsking(int frameId, int maxFrameId) { return frameId < 0 || frameId >= maxFrameId; }

// Commits a loaded frame to the page's model: rows (previous positions kept),
// position-all flags, frame id and the frame name (the file name without its folder).
void ApplyLoadedFrame(FrameModel& model, const LoadedFrame& frame, const QString& path);

// Every file of the frame, offset and continuous-frame formats is small: one
// that is no regular file (a named pipe, a device) gives kOpenFailed without
// waiting on it, one larger than `limit` bytes kInvalidFormat, before a byte of
// it is read; kOk otherwise. The readers of the text forms report every
// refusal as kInvalidFormat, as for a file without the signature.
FrameFileStatus CheckSmallFile(const std::string& file, std::size_t limit);

// The message a status shows, with the path filled in; empty for kOk.
QString FrameFileMessage(FrameFileStatus status, const QString& path, const QString& why = {});

}  // namespace motion
