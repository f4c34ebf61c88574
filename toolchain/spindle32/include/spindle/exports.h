// The exported functions of libSpindle32 (plain C names). They return plain
// values: non-zero or the value read for success, 0 for failure.
#pragma once
#include <cstdint>
#include "spindle/machine.h"

extern "C" {

// Execution mode and machine.
spindle::Machine* SetExecMode(const char* modeName);
const char* GetExecMode();
spindle::Machine* GetMachine();
int CloseSpindle();

// Connection and block access by memory space (0 program, 1 data, 2 trace, 3 system).
int xconnect(int port);
int isconnect();
// flash.cpp compares this with kAdaptorPort on each flash step to choose adaptor commands over
// direct driver accesses.
int getport();
void SetConnectionSpeed(int speed);
// Fills seven bytes, as Machine slot 34 does.
int Read_connect_status(std::uint8_t* sevenBytes);
int _hreadary(int space, std::uint32_t address, std::uint8_t* buffer, std::uint32_t count, int width);
int _hwriteary(int space, std::uint32_t address, const std::uint8_t* data, std::uint32_t count, int width);

// Emulator control.
int SW_RESET();
int POWER_ON_RESET();
int EMU_START();
int EMU_STOP();
// STEP returns a 16-bit value, where the other control calls return an int status.
std::uint16_t STEP();
int JUMP(std::uint16_t address);
int BEGIN_CONFIG();
int END_CONFIG();
int TRACE_START();
int TRACE_STOP();
int CLEAR_TRACE_COUNTER();
int CLEAR_TRACE_RECORD_POINT();

// Identification.
std::uint8_t Read_id_ver(std::uint8_t* twelveBytes);
// Read_id_ver above fills a twelve-byte block. GetICEType compares its bytes 0-1 (core), 4-9
// (sockets 0-2, type then version) and 10 (socket 3 type) with [ICE_TYPE], and checks each
// even/odd pair for 'C' followed by 0.
std::uint8_t Read_core_type();
std::uint8_t Read_core_ver();
std::uint8_t Read_trace_type();
std::uint8_t Read_trace_ver();
std::uint8_t Read_io_type(int socket);
std::uint8_t Read_io_ver(int socket);

// System and data space bytes.
std::uint8_t Read_system_resource(std::uint16_t address);
int Write_system_resource(std::uint16_t address, std::uint8_t value);
std::uint8_t READ_CORE(std::uint16_t address);
int MODIFY_CORE(std::uint16_t address, std::uint8_t value);
std::uint8_t Read_data_space_resource(std::uint16_t address);
int Write_data_space_resource(std::uint16_t address, std::uint8_t value);
std::uint8_t READ_RAM(std::uint16_t address);
int MODIFY_RAM(std::uint16_t address, std::uint8_t value);

// Core registers.
std::uint8_t Read_uc_status();
std::uint8_t Read_cor_control();
int Write_cor_control(std::uint8_t value);
std::uint16_t Read_pc();
int Write_pc(std::uint16_t address);
std::uint8_t Read_pc_high();
int Write_pc_high(std::uint8_t value);
std::uint8_t Read_stack_pt();
int Write_stack_pt(std::uint8_t value);
// Stack entries are 16-bit words here, matching Machine slot 38, while slot 39 moves the stack as
// bytes.
std::uint16_t Read_stack(int level);
int Write_stack(int level, std::uint16_t value);
std::uint16_t Read_ext_data();
int Write_ext_data(std::uint16_t value);
std::uint16_t Read_exec_inst();
int Write_exec_inst(std::uint16_t value);
int Write_prefetched_pc(std::uint16_t value);
std::uint8_t Read_carry_test();
int Write_carry_test(std::uint8_t value);
std::uint16_t Read_cycle_count();
int Write_cycle_count(std::uint16_t value);
std::uint8_t Read_cycle_count_status();
std::uint8_t Read_control_port();
std::uint8_t Read_index_high();
std::uint8_t Read_index_low();

// Breakpoints.
int Read_break_register(int breakNumber, std::uint8_t* tenBytes);
// Both break register calls exchange a ten-byte image, the size that Machine's Access_, Get_ and
// Set_ register slots also use.
int Write_break_register(int breakNumber, const std::uint8_t* tenBytes);
std::uint8_t Read_brc();
int Write_brc(std::uint8_t value);
std::uint8_t Read_brs();
int Write_brs(std::uint8_t value);

// Trace.
int READ_TRACE_BUF(int record, int count, std::uint8_t* buffer);
int WRITE_TRACE_BUF(int record, int count, const std::uint8_t* data);
std::uint8_t Read_trace_mode();
int Write_trace_mode(std::uint8_t value);
std::uint8_t Read_trace_trigger();
int Write_trace_trigger(std::uint8_t value);
std::uint8_t Read_trace_qualify();
int Write_trace_qualify(std::uint8_t value);
std::uint16_t Read_trace_control();
int Write_trace_control(std::uint16_t value);
std::uint8_t Read_trace_q_set_flag();
int Write_trace_q_set_flag(std::uint8_t value);
std::uint8_t Read_trace_status();
int Write_trace_status(std::uint8_t value);
std::uint16_t Read_trace_pt();
int Write_trace_pt(std::uint16_t value);
std::uint16_t Read_trace_loop();
int Write_trace_loop(std::uint16_t value);
std::uint16_t Read_trace_exc();
int Write_trace_exc(std::uint16_t value);
std::uint8_t Read_trace_depth();
int Write_trace_depth(std::uint8_t value);
std::uint16_t Read_trace_cnt();
int Write_trace_cnt(std::uint16_t value);
int Read_trace_break_register(int index, std::uint8_t* tenBytes);
int Write_trace_break_register(int index, const std::uint8_t* tenBytes);
int Read_trace_qualify_register(int index, std::uint8_t* tenBytes);
int Write_trace_qualify_register(int index, const std::uint8_t* tenBytes);

// Option blocks.
int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer);
int Write_rsc_option(std::uint16_t count, const std::uint8_t* data);
int Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer);
int Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data);

// Program memory and downloads.
std::uint16_t READ_CODE(std::uint32_t address);
// Program addresses are 32-bit, while data and system addresses are 16-bit.
int WRITE_CODE(std::uint32_t address, std::uint16_t word);
// UP_LOAD and DOWN_LOAD count words, while their buffers are bytes.
int UP_LOAD(int wordCount, std::uint8_t* buffer);
int DOWN_LOAD(int wordCount, const std::uint8_t* data);
// startUpCode points at 1,024 bytes, the size machine.h gives for slot 90.
int STAND_ALONE(const std::uint8_t* startUpCode);
int get_rom_type();
int erase_flash_rom();
// Same (address, word count, data) shape as ProgramFlashWords in flash.cpp, which takes two data
// bytes per word.
int download_flash_rom(std::uint32_t address, int wordCount, const std::uint8_t* data);
int download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data);
int VxD_FLASH_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth, int flag);
int VxD_VROM_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth);
int VxD_Upload(std::uint8_t* destination, int byteCount, std::uint32_t address, std::uint32_t fourth);
// The callback has the FrWriteCallback form from machine.h: cookie, byte lane, word index, value.
spindle::FrWriteCallback RegisterFrWrite(std::uint16_t cookie, spindle::FrWriteCallback callback);
int UnregisterFrWrite();

// Self tests.
int Test_code_space();
int Test_large_code_space(int wordCount);
int Test_data_space();
int Test_system_space();
int Test_trace_space();
int Test_uc_resource_option();
void _config_before_test(int flag);
int _reset_io_option();
int _test(int space, std::uint32_t address, std::uint32_t count, int width);
int _range_test(int space, std::uint32_t address, std::uint32_t count, std::uint8_t fill);
int _mask_test(int space, std::uint32_t address, std::uint32_t count, std::uint8_t value, int width);
int _mask_compare(std::uint8_t value, const std::uint8_t* data, std::uint32_t count, std::uint8_t mask);
int test_rom();
// lane numbers a flash chip as flash.h does, with 0 holding the low byte of each program word.
std::uint8_t test_read_id(int lane);
int test_read(std::uint8_t* buffer);
int test_write();
int test_erase(int lane);

// LCD simulator and serial link.
void Initialize(int lcdType);
int LCDInitialize(std::uint32_t setting, int* comNumber);
int LCDGetCOMNumber(int* comNumber);
int LCDReadBlock(int size, std::uint8_t* destination);
std::uint8_t LCDVK33ChangingCOM();
int Read_serial_data(std::uint16_t address, std::uint32_t length, std::uint8_t* buffer);
int Write_serial_data(std::uint16_t address, std::uint32_t length, const std::uint8_t* data);

// Emulator type from the chip configuration.
int GetICEType(const char* cfgPath);
// Returns 1 with name and number filled, 0 when [FPGA] is missing, -1 for a null path or an
// unreadable plain copy, and -2 when no line fits the type; name needs kMaxCircuitName + 1 bytes.
// GetICEType above gives 0 on failure, the matched type otherwise, and -1 for a 'C' 0 pair with
// VK70 in the path tail.
int GetCircuitNameFromFPGASection(int iceType, const char* cfgPath, char* name, std::uint16_t* number);

}  // extern "C"
