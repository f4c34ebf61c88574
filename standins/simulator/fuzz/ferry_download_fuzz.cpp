// Ferry32's downloads into a simulated chip: the first byte picks the option,
// task or BOT file, the rest is the file. The chip answers as the simulator
// library's default board, so option blocks that match it are written too.
#include <cstdint>

#include "downloads.h"
#include "platform/fuzz/fuzz_file.h"
#include "simulated_chip.h"
#include "toolshared/report.h"
#include "toolshared/reportprofile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static simulator::SimulatedChip* chip = [] {
    static constexpr toolshared::ToolProfile kQuiet{0, nullptr, false, true, {}};
    toolshared::SetReportTarget(kQuiet, std::nullopt);
    // Kept for every run: each download writes all it later reads back.
    return new simulator::SimulatedChip(simulator::DefaultChipSettings());
  }();
  if (size == 0) return 0;
  const std::string path = bris_fuzz::WriteInput("fuzz.in", data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: (void)ferry::DownloadOptionFile(*chip, path); break;
    case 1: (void)ferry::DownloadTaskFile(*chip, path, 0x1234); break;
    default: (void)ferry::DownloadBotFile(*chip, path); break;
  }
  return 0;
}
