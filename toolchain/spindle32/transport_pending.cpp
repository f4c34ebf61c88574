// The exports still to come: the emulator's self tests and flash tests, the
// driver-only block transfers, the LCD simulator link and the emulator type
// from the chip configuration. Until then they fail cleanly: no buffer is
// touched and the result is 0.
#include "spindle/exports.h"

extern "C" {
int VxD_FLASH_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth, int flag) { return 0; }
int VxD_VROM_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth) { return 0; }
int VxD_Upload(std::uint8_t* destination, int byteCount, std::uint32_t address, std::uint32_t fourth) { return 0; }
int Test_code_space() { return 0; }
int Test_large_code_space(int wordCount) { return 0; }
int Test_data_space() { return 0; }
int Test_system_space() { return 0; }
int Test_trace_space() { return 0; }
int Test_uc_resource_option() { return 0; }
void _config_before_test(int flag) {}
int _reset_io_option() { return 0; }
int _test(int space, std::uint32_t address, std::uint32_t count, int width) { return 0; }
int _range_test(int space, std::uint32_t address, std::uint32_t count, std::uint8_t fill) { return 0; }
int _mask_test(int space, std::uint32_t address, std::uint32_t count, std::uint8_t value, int width) { return 0; }
int test_rom() { return 0; }
std::uint8_t test_read_id(int lane) { return 0; }
int test_read(std::uint8_t* buffer) { return 0; }
int test_write() { return 0; }
int test_erase(int lane) { return 0; }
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
