// The linker's batch file and the command line it stands for.
#include <cstdint>
#include <string_view>

#include "batch_file.h"
#include "command_line.h"
#include "link_settings.h"
#include "linker_messages.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = bris_fuzz::WriteInput("fuzz.BAT", data, size);
  {
    tether::LinkSettings settings;
    tether::LinkerMessages messages;
    (void)tether::ReadBatchFile(path, settings, messages);
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // ParseLinkerCommandLine gets only switches.rest, the text left after the report switches are
  // read.
  const tether::ReportSwitches switches = tether::ReadReportSwitches(text);
  tether::LinkSettings settings;
  tether::LinkerMessages messages;
  (void)tether::ParseLinkerCommandLine(switches.rest, settings, messages);
  return 0;
}
