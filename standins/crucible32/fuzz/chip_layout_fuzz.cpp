// The C compiler stand-in's chip layout, loaded as the compiler loads <chip>.CFG.
#include "chip_layout.h"
#include "toolchain/fuzz/chip_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)crucible::LoadChipLayout(bris_fuzz::WriteChipInput(data, size), "FUZZ");
  return 0;
}
