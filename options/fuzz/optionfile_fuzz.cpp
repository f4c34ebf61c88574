// Option files as the option library reads them back into a model.
#include <cstdint>

#include "optionfile.h"
#include "platform/fuzz/fuzz_file.h"
#include "texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    options::SetMessageSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string path = bris_fuzz::WriteInput("fuzz.OPT", data, size);
  options::OptionModel model;
  (void)options::ReadOptionFile(model, "TC01", path);
  return 0;
}
