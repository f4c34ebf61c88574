// The chip configuration grammar as the option library parses it: the
// plain text of a configuration file, sections, items and expressions.
#include <cstdint>
#include <string_view>

#include "chipconfig.h"
#include "texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    options::SetMessageSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  options::OptionModel model;
  options::ParseChipConfig(model, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
