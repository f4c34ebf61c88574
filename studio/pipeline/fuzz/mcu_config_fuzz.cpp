// The IDE's chip configuration: the plain text of a chip configuration,
// stored as the packer stores it (so every mutation passes the container's
// check), then loaded as every Compile and Build loads <chip>.CFG, through
// the chip reader into the description of the microcontroller.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "mcu_config.h"
#include "platform/fuzz/fuzz_file.h"
#include "toolshared/cfgcontainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString folder = [] {
    const std::string tmp = bris_fuzz::ScratchFolder() + "/tmp";
    std::filesystem::create_directories(tmp);
    setenv("TMP", tmp.c_str(), 1);
    return QString::fromStdString(bris_fuzz::ScratchFolder());
  }();
  const std::vector<std::uint8_t> stored = toolshared::ScrambleCfgText({data, size});
  (void)bris_fuzz::WriteInput("FUZZ.CFG", stored.data(), stored.size());
  studio::CMCUConfig config;
  (void)config.Load(QStringLiteral("FUZZ"), folder);
  return 0;
}
