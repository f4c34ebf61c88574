// The code generator's inputs: the first byte picks the argument file, the
// task file or the option file; the rest is the file. Its command line too.
#include <cstdint>
#include <string_view>

#include "arguments.h"
#include "inputs.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = bris_fuzz::WriteInput("fuzz.in", data + 1, size - 1);
  std::string errorLine;
  switch (data[0] % 3) {
    case 0: {
      mintor::MintorArguments args;
      (void)mintor::ReadArgumentFile(path, args);
      std::string named;
      (void)mintor::ParseCommandLine(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), &named);
      break;
    }
    case 1: {
      mintor::TaskImage task;
      (void)mintor::ReadTaskFile(path, task, errorLine);
      break;
    }
    default: {
      mintor::OptionInfo info;
      (void)mintor::ReadOptionFile(path, info, errorLine);
      break;
    }
  }
  return 0;
}
