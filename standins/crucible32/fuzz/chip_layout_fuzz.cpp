// The C compiler stand-in's chip layout: the plain text of a chip
// configuration, stored as the packer stores it (so every mutation passes the
// container's check), then loaded as the compiler loads <chip>.CFG.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "chip_layout.h"
#include "platform/fuzz/fuzz_file.h"
#include "toolshared/cfgcontainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    const std::string tmp = bris_fuzz::ScratchFolder() + "/tmp";
    std::filesystem::create_directories(tmp);
    setenv("TMP", tmp.c_str(), 1);
    return bris_fuzz::ScratchFolder();
  }();
  const std::vector<std::uint8_t> stored = toolshared::ScrambleCfgText({data, size});
  (void)bris_fuzz::WriteInput("FUZZ.CFG", stored.data(), stored.size());
  (void)crucible::LoadChipLayout(folder, "FUZZ");
  return 0;
}
