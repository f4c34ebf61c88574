// Module definition texts: read, then stored as an archive and read back,
// so that whatever the text reader accepts the archive takes too.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "catalog/module.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = bris_fuzz::WriteInput("fuzz.txt", data, size);
  catalog::CModule module;
  (void)module.ReadDefinitionFile(path);
  plat::LeWriter out;
  module.Serialize(out);
  catalog::CModule back;
  plat::LeReader in(out.Data());
  if (!back.Serialize(in)) std::abort();  // an archive we wrote must read back
  return 0;
}
