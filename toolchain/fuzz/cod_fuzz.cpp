// Code files as the recovery library reads them: the header and its
// directory, then every block the directory names.
#include <cstdint>
#include <vector>

#include "platform/fuzz/fuzz_file.h"
#include "toolshared/codfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = bris_fuzz::WriteInput("fuzz.COD", data, size);
  toolshared::CodHeader header;
  if (toolshared::ReadCodHeader(path, header) != toolshared::kCodOk) return 0;
  std::vector<std::uint8_t> bytes;
  for (const toolshared::CodEntry& e : header.entries) {
    // The readers refuse blocks larger than any they keep before asking.
    if (e.length > 0x10000) continue;
    (void)toolshared::ReadCodBlock(path, e, bytes);
  }
  return 0;
}
