// The three downloads of Ferry32, one per file type. Each gives kLoaded or the
// code of its error line (loader_messages.h) and sends its own text lines.
#pragma once
#include <cstdint>
#include <string>

#include "spindle/machine.h"

namespace ferry {

// The core option block reads back at most this many bytes from the emulator.
inline constexpr std::size_t kMaxResourceOptionReadBack = 32;

int DownloadOptionFile(spindle::Machine& machine, const std::string& path);
// `cookie`: the parent's window handle, for the progress callback.
int DownloadTaskFile(spindle::Machine& machine, const std::string& path, std::uint16_t cookie);
int DownloadBotFile(spindle::Machine& machine, const std::string& path);

// The progress line for a callback (lane, index) during the download of
// `wordCount` words of `file`.
std::string ProgressLine(const std::string& file, int wordCount, int lane, int index);

}  // namespace ferry
