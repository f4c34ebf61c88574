// Chip configuration files: the input is a plain text, stored the way the
// packer stores it (so every mutation passes the container's check), then
// unpacked and every section header read and looked up as the tools do.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/fuzz/fuzz_file.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/cfgsection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> stored = toolshared::ScrambleCfgText({data, size});
  const std::string path = bris_fuzz::WriteInput("fuzz.CFG", stored.data(), stored.size());
  const std::string plain = bris_fuzz::ScratchFolder() + "/fuzz.cfg.txt";
  if (toolshared::DescrambleCfgFile(path, plain) != toolshared::kCfgOk) return 0;
  std::FILE* f = std::fopen(plain.c_str(), "rb");
  if (!f) return 0;
  for (const char* name : {"MCU", "ROM", "RAM", "x"}) {
    std::rewind(f);
    (void)toolshared::FindCfgSection(f, name);
  }
  std::fclose(f);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t cursor = 0;
  while (cursor < text.size()) {
    const std::size_t before = cursor;
    (void)toolshared::ParseSectionHeader(text, cursor);
    if (cursor <= before) ++cursor;
  }
  return 0;
}
