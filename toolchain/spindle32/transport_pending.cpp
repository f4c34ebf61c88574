// The exports still to come: the driver-only block transfers. Until then they
// fail cleanly: no buffer is touched and the result is 0.
#include "spindle/exports.h"

extern "C" {
int VxD_FLASH_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth, int flag) { return 0; }
int VxD_VROM_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth) { return 0; }
int VxD_Upload(std::uint8_t* destination, int byteCount, std::uint32_t address, std::uint32_t fourth) { return 0; }

}  // extern "C"
