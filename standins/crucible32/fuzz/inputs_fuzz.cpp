// The C compiler stand-in's inputs: its command text (the argument file's
// contents) and the C source it reads.
#include <cstdint>
#include <string_view>

#include "arguments.h"
#include "c_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)crucible::ReadCompileArguments(text);
  (void)crucible::ReadCSource(text);
  return 0;
}
