// Relabel's inputs: its command line, and the task file it relabels.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "platform/fuzz/fuzz_file.h"
#include "relabel.h"

// The same bytes serve both as the command line and as the task file's contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)relabel::ParseCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string task = bris_fuzz::WriteInput("fuzz.TSK", data, size);
  // The output goes to a scratch file, which is deleted after each input.
  const std::string out = bris_fuzz::ScratchFolder() + "/out.TSK";
  (void)relabel::RelabelTaskFile(task, out, "VK58G21");
  std::remove(out.c_str());
  return 0;
}
