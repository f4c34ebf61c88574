// Every export that needs the emulator transport. Until the transport is
// built they fail cleanly: no buffer is touched and the result is 0, so a
// connect reports "not connected" and every caller takes its failure path.
#include "adaptor.h"
#include "spindle/exports.h"

namespace spindle {

int SendAdaptorCommand(std::uint16_t, std::uint16_t, std::span<const std::uint8_t>) { return 0; }

}  // namespace spindle

extern "C" {
int isconnect() { return 0; }
void SetConnectionSpeed(int speed) {}
int Read_connect_status(std::uint8_t* sevenBytes) { return 0; }
int _hreadary(int space, std::uint32_t address, std::uint8_t* buffer, std::uint32_t count, int width) { return 0; }
int _hwriteary(int space, std::uint32_t address, const std::uint8_t* data, std::uint32_t count, int width) { return 0; }
int SW_RESET() { return 0; }
int POWER_ON_RESET() { return 0; }
int EMU_START() { return 0; }
int EMU_STOP() { return 0; }
std::uint16_t STEP() { return 0; }
int JUMP(std::uint16_t address) { return 0; }
int BEGIN_CONFIG() { return 0; }
int END_CONFIG() { return 0; }
int TRACE_START() { return 0; }
int TRACE_STOP() { return 0; }
int CLEAR_TRACE_COUNTER() { return 0; }
int CLEAR_TRACE_RECORD_POINT() { return 0; }
std::uint8_t Read_id_ver(std::uint8_t* twelveBytes) { return 0; }
std::uint8_t Read_core_type() { return 0; }
std::uint8_t Read_core_ver() { return 0; }
std::uint8_t Read_trace_type() { return 0; }
std::uint8_t Read_trace_ver() { return 0; }
std::uint8_t Read_io_type(int socket) { return 0; }
std::uint8_t Read_io_ver(int socket) { return 0; }
std::uint8_t Read_system_resource(std::uint16_t address) { return 0; }
int Write_system_resource(std::uint16_t address, std::uint8_t value) { return 0; }
std::uint8_t READ_CORE(std::uint16_t address) { return 0; }
int MODIFY_CORE(std::uint16_t address, std::uint8_t value) { return 0; }
std::uint8_t Read_data_space_resource(std::uint16_t address) { return 0; }
int Write_data_space_resource(std::uint16_t address, std::uint8_t value) { return 0; }
std::uint8_t READ_RAM(std::uint16_t address) { return 0; }
int MODIFY_RAM(std::uint16_t address, std::uint8_t value) { return 0; }
std::uint8_t Read_uc_status() { return 0; }
std::uint8_t Read_cor_control() { return 0; }
int Write_cor_control(std::uint8_t value) { return 0; }
std::uint16_t Read_pc() { return 0; }
int Write_pc(std::uint16_t address) __attribute__((alias("JUMP")));  // one implementation, two names
std::uint8_t Read_pc_high() { return 0; }
int Write_pc_high(std::uint8_t value) { return 0; }
std::uint8_t Read_stack_pt() { return 0; }
int Write_stack_pt(std::uint8_t value) { return 0; }
std::uint16_t Read_stack(int level) { return 0; }
int Write_stack(int level, std::uint16_t value) { return 0; }
std::uint16_t Read_ext_data() { return 0; }
int Write_ext_data(std::uint16_t value) { return 0; }
std::uint16_t Read_exec_inst() { return 0; }
int Write_exec_inst(std::uint16_t value) { return 0; }
int Write_prefetched_pc(std::uint16_t value) { return 0; }
std::uint8_t Read_carry_test() { return 0; }
int Write_carry_test(std::uint8_t value) { return 0; }
std::uint16_t Read_cycle_count() { return 0; }
int Write_cycle_count(std::uint16_t value) { return 0; }
std::uint8_t Read_cycle_count_status() { return 0; }
std::uint8_t Read_control_port() { return 0; }
std::uint8_t Read_index_high() { return 0; }
std::uint8_t Read_index_low() __attribute__((alias("Read_index_high")));
int Read_break_register(int breakNumber, std::uint8_t* tenBytes) { return 0; }
int Write_break_register(int breakNumber, const std::uint8_t* tenBytes) { return 0; }
std::uint8_t Read_brc() { return 0; }
int Write_brc(std::uint8_t value) { return 0; }
std::uint8_t Read_brs() { return 0; }
int Write_brs(std::uint8_t value) { return 0; }
int READ_TRACE_BUF(int record, int count, std::uint8_t* buffer) { return 0; }
int WRITE_TRACE_BUF(int record, int count, const std::uint8_t* data) { return 0; }
std::uint8_t Read_trace_mode() { return 0; }
int Write_trace_mode(std::uint8_t value) { return 0; }
std::uint8_t Read_trace_trigger() { return 0; }
int Write_trace_trigger(std::uint8_t value) { return 0; }
std::uint8_t Read_trace_qualify() { return 0; }
int Write_trace_qualify(std::uint8_t value) { return 0; }
std::uint16_t Read_trace_control() { return 0; }
int Write_trace_control(std::uint16_t value) { return 0; }
std::uint8_t Read_trace_q_set_flag() { return 0; }
int Write_trace_q_set_flag(std::uint8_t value) { return 0; }
std::uint8_t Read_trace_status() { return 0; }
int Write_trace_status(std::uint8_t value) { return 0; }
std::uint16_t Read_trace_pt() { return 0; }
int Write_trace_pt(std::uint16_t value) { return 0; }
std::uint16_t Read_trace_loop() { return 0; }
int Write_trace_loop(std::uint16_t value) { return 0; }
std::uint16_t Read_trace_exc() { return 0; }
int Write_trace_exc(std::uint16_t value) { return 0; }
std::uint8_t Read_trace_depth() { return 0; }
int Write_trace_depth(std::uint8_t value) { return 0; }
std::uint16_t Read_trace_cnt() { return 0; }
int Write_trace_cnt(std::uint16_t value) { return 0; }
int Read_trace_break_register(int index, std::uint8_t* tenBytes) { return 0; }
int Write_trace_break_register(int index, const std::uint8_t* tenBytes) { return 0; }
int Read_trace_qualify_register(int index, std::uint8_t* tenBytes) { return 0; }
int Write_trace_qualify_register(int index, const std::uint8_t* tenBytes) { return 0; }
int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) { return 0; }
int Write_rsc_option(std::uint16_t count, const std::uint8_t* data) { return 0; }
int Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) { return 0; }
int Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) { return 0; }
std::uint16_t READ_CODE(std::uint32_t address) { return 0; }
int WRITE_CODE(std::uint32_t address, std::uint16_t word) { return 0; }
int UP_LOAD(int wordCount, std::uint8_t* buffer) { return 0; }
int DOWN_LOAD(int wordCount, const std::uint8_t* data) { return 0; }
int STAND_ALONE(const std::uint8_t* startUpCode) { return 0; }
int get_rom_type() { return 0; }
int erase_flash_rom() { return 0; }
int download_flash_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) { return 0; }
int download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) { return 0; }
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
