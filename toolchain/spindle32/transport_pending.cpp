// The exports still to come: the driver-only block transfers, the LCD
// simulator link and the emulator type from the chip configuration. Until
// then they fail cleanly: no buffer is touched and the result is 0.
#include "spindle/exports.h"

extern "C" {
int VxD_FLASH_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth, int flag) { return 0; }
int VxD_VROM_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth) { return 0; }
int VxD_Upload(std::uint8_t* destination, int byteCount, std::uint32_t address, std::uint32_t fourth) { return 0; }
void Initialize(int lcdType) {}
int LCDInitialize(std::uint32_t setting, int* comNumber) { return 0; }
int LCDGetCOMNumber(int* comNumber) { return 0; }
int LCDReadBlock(int size, std::uint8_t* destination) { return 0; }
std::uint8_t LCDVK33ChangingCOM() { return 0; }
int Read_serial_data(std::uint16_t address, std::uint32_t length, std::uint8_t* buffer) { return 0; }
int Write_serial_data(std::uint16_t address, std::uint32_t length, const std::uint8_t* data) { return 0; }
int GetICEType(const char* cfgPath) { return 0; }
int GetCircuitNameFromFPGASection(int iceType, const char* cfgPath, char* name, std::uint16_t* number) { return 0; }

}  // extern "C"
