// The motion editor's own files as its readers take them: the first byte picks
// the kind (frame text or binary, offset text or binary, continuous frames),
// the rest is the file.
#include <cstdint>
#include <string>

#include "continuous/action_list_file.h"
#include "frames/frame_file.h"
#include "offsets/offset_file.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"fuzz.ftxt", "fuzz.frm", "fuzz.otxt", "fuzz.ofs", "fuzz.frs"};
  const std::size_t kind = data[0] % std::size(kNames);
  const QString path = QString::fromStdString(bris_fuzz::WriteInput(kNames[kind], data + 1, size - 1));
  switch (kind) {
    case 0:
    case 1: {
      // Fixed limits: the kit's own are not loaded here.
      motion::FrameLimits limits;
      limits.limits.lowest = {500, 500};
      limits.limits.highest = {2500, 2500};
      const motion::FrameReadResult read = motion::ReadFrameFile(path, limits);
      if (read.status == motion::FrameFileStatus::kOk) {
        motion::FrameModel model;
        motion::ApplyLoadedFrame(model, read.frame, path);
      }
      break;
    }
    case 2:
    case 3: (void)motion::ReadOffsetFile(path); break;
    // The list's refusal is decided from what was read, as the page decides it.
    default: (void)motion::RefusalOf(motion::ReadActionList(path)); break;
  }
  return 0;
}
