#include "binfile.h"

#include <span>
#include <vector>

#include "messages.h"
#include "platform/binio.h"
#include "toolshared/taskfile.h"

namespace mintor {

using toolshared::kTaskHeaderSize;

std::string BinFileName(const std::string& taskFile) {
  const std::size_t slash = taskFile.find_last_of("/\\");
  const std::size_t dot = taskFile.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? taskFile.substr(0, dot) : taskFile) + ".bin";
}

int WriteBinFile(const std::string& taskFile, std::string& errorLine) {
  std::vector<std::uint8_t> task;
  if (!plat::ReadFile(taskFile, task, toolshared::kMostTaskFileBytes)) return 0;
  const std::string output = BinFileName(taskFile);
  const std::span<const std::uint8_t> image =
      task.size() > kTaskHeaderSize ? std::span<const std::uint8_t>(task).subspan(kTaskHeaderSize)
                                    : std::span<const std::uint8_t>{};
  // The atomic write leaves no half-written file behind; the image is made anew from the task file
  // by every run, so it does not wait for the disk.
  if (!plat::WriteFileAtomic(output, image, plat::Flush::kNone)) {
    errorLine = WriteErrorLine(kCannotWrite, output);
    return kCannotWrite;
  }
  return 0;
}

}  // namespace mintor
