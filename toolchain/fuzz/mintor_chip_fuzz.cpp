// Mintor32's chip file: the plain text of a chip configuration, stored as the
// packer stores it (so every mutation passes the container's check), then read
// as the code generator reads it for its OTPNODLL line.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "chipfiles.h"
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
  (void)mintor::OtpNoDllCheck(folder, "FUZZ");
  return 0;
}
