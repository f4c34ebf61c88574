// Spindle32's emulator type: the first 12 bytes are the emulator's
// identification, the rest the plain text of a chip configuration, stored as
// the packer stores it. The [ICE_TYPE] line that fits gives the type, whose
// circuit is then looked up in [FPGA], as the library's two calls do.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ice_type.h"
#include "platform/fuzz/fuzz_file.h"
#include "spindle/exports.h"
#include "toolshared/cfgcontainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool tmp = [] {
    const std::string folder = bris_fuzz::ScratchFolder() + "/tmp";
    std::filesystem::create_directories(folder);
    setenv("TMP", folder.c_str(), 1);
    return true;
  }();
  (void)tmp;
  std::array<std::uint8_t, 12> identification{};
  const std::size_t idBytes = std::min(size, identification.size());
  std::copy_n(data, idBytes, identification.begin());
  const std::vector<std::uint8_t> stored = toolshared::ScrambleCfgText({data + idBytes, size - idBytes});
  const std::string path = bris_fuzz::WriteInput("FUZZ.CFG", stored.data(), stored.size());
  const std::string plain = bris_fuzz::ScratchFolder() + "/plain.txt";
  int iceType = 0;
  if (toolshared::DescrambleCfgFile(path, plain) == toolshared::kCfgOk) {
    if (std::FILE* f = std::fopen(plain.c_str(), "rb")) {
      iceType = spindle::ReadIceType(f, identification);
      std::fclose(f);
    }
  }
  char name[spindle::kMaxCircuitName + 1] = {};
  std::uint16_t number = 0;
  (void)GetCircuitNameFromFPGASection(iceType, path.c_str(), name, &number);
  return 0;
}
