// The IDE's chip configuration, loaded as every Compile and Build loads
// <chip>.CFG, through the chip reader into the description of the microcontroller.
#include "mcu_config.h"
#include "toolchain/fuzz/chip_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  studio::CMCUConfig config;
  (void)config.Load(QStringLiteral("FUZZ"), QString::fromStdString(bris_fuzz::WriteChipInput(data, size)));
  return 0;
}
