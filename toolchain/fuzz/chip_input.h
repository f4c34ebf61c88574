// Fuzz targets of the chip configuration's readers: the input is the plain
// text of a chip configuration, stored as the packer stores it (so every
// mutation passes the container's check) as "FUZZ.CFG" in the scratch folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fuzz/fuzz_file.h"
#include "toolshared/cfgcontainer.h"

namespace bris_fuzz {

// Writes the stored chip file and returns the folder that holds it; the
// readers' plain copies go to a TMP of the scratch folder's own.
inline const std::string& WriteChipInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    const std::string tmp = ScratchFolder() + "/tmp";
    std::filesystem::create_directories(tmp);
    setenv("TMP", tmp.c_str(), 1);
    return ScratchFolder();
  }();
  const std::vector<std::uint8_t> stored = toolshared::ScrambleCfgText({data, size});
  (void)WriteInput("FUZZ.CFG", stored.data(), stored.size());
  return folder;
}

}  // namespace bris_fuzz
