// Mintor32's chip file, read as the code generator reads it for its OTPNODLL line.
#include "chipfiles.h"
#include "toolchain/fuzz/chip_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)mintor::OtpNoDllCheck(bris_fuzz::WriteChipInput(data, size), "FUZZ");
  return 0;
}
