// INI files: sections and keys listed and read, then a value written and a
// key deleted, which walks the editing reader too. Every read loads the whole
// file again, so only the first few keys are read: more add time, not paths.
#include <cstdint>

#include "fuzz_file.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = bris_fuzz::WriteInput("fuzz.ini", data, size);
  int reads = 16;
  for (const std::string& section : plat::ini::ListSections(path)) {
    if (reads <= 0) break;
    for (const std::string& key : plat::ini::ListKeys(path, section)) {
      if (--reads < 0) break;
      (void)plat::ini::ReadString(path, section, key, "-");
      (void)plat::ini::ReadInt(path, section, key, 7);
    }
    char small[8];
    (void)plat::ini::ReadStringBuffer(path, section.c_str(), nullptr, "", small, sizeof small);
  }
  plat::ini::WriteString(path, "Section", "Key", "value");
  plat::ini::DeleteKey(path, "Section", "Other");
  return 0;
}
