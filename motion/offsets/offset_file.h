// Offset files: the 2 x 16 servo offsets as INI text (.otxt) or as 32 signed
// 32-bit little-endian values (.ofs, 128 bytes). Reading fills a scratch table;
// only a complete, valid file reaches the dialog.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "frames/frame_file.h"

namespace motion {

inline constexpr char kOffsetFileFilter[] = "Offset Text Files (*.otxt)|*.otxt|Offset Files (*.ofs)|*.ofs||";
inline constexpr char kOffsetTextExtension[] = "otxt";
constexpr std::size_t kOffsetBinarySize = 128;
constexpr int kLowestOffset = -128;
constexpr int kHighestOffset = 127;

using OffsetValues = std::array<std::array<int, kChannels>, kModules>;

// ".ofs" (any case) is binary; every other name is text.
bool IsBinaryOffsetFile(const QString& path);

std::vector<std::uint8_t> EncodeOffsetBinary(const OffsetValues& values);

// Replaces whatever file `path` names; the statuses are those of the frame files.
FrameFileStatus WriteOffsetFile(const QString& path, const OffsetValues& values);

struct OffsetReadResult {
  FrameFileStatus status = FrameFileStatus::kOk;
  OffsetValues values{};
};
// Values outside -128..127 are clamped; a short .ofs or a text file without the
// "OFFSET" signature is refused.
OffsetReadResult ReadOffsetFile(const QString& path);

}  // namespace motion
