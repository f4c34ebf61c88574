// CEmulator: the machine of the execution mode "Emulation". It holds nothing
// of its own; every slot acts on the library-wide emulator state through the
// library's exports, so several objects and direct export calls all reach the
// same emulator.
#pragma once
#include "spindle/machine.h"

namespace spindle {

// Each slot either returns a constant or calls a library export, most of them the export of the
// same name, and the class adds no data members.
class CEmulator : public Machine {
 public:
  // Passes the port number unchanged to the global xconnect.
  int xconnect(int port) override;
  // Reserved3 to Reserved6 do nothing and report 1, while Reserved95 to Reserved102 below report
  // 0.
  int Reserved3() override { return 1; }
  int Reserved4() override { return 1; }
  int Reserved5() override { return 1; }
  int Reserved6() override { return 1; }
  std::uint8_t Read_id_ver(std::uint8_t* twelveBytes) override;
  std::uint8_t Read_core_type() override;
  std::uint8_t Read_core_ver() override;
  std::uint8_t Read_trace_type() override;
  std::uint8_t Read_trace_ver() override;
  std::uint8_t Read_io_type(int socket) override;
  std::uint8_t Read_io_ver(int socket) override;
  int SW_RESET() override;
  int POWER_ON_RESET() override;
  int EMU_START() override;
  int EMU_STOP() override;
  std::uint16_t STEP() override;
  int TRACE_START() override;
  int TRACE_STOP() override;
  int CLEAR_TRACE_COUNTER() override;
  int CLEAR_TRACE_RECORD_POINT() override;
  // For addresses 13 and 16 it first reads 12 or 15 and discards that byte, so the pair is latched
  // before the requested half is read.
  std::uint8_t READ_RAM(std::uint16_t address) override;
  int MODIFY_RAM(std::uint16_t address, std::uint8_t value) override;
  // ReadDataArray and WriteDataArray pass count through Count, so a negative count reaches the
  // export as 0.
  int ReadDataArray(std::uint16_t address, int count, std::uint8_t* buffer) override;
  int WriteDataArray(std::uint16_t address, int count, const std::uint8_t* data) override;
  std::uint16_t READ_CODE(std::uint32_t address) override;
  int WRITE_CODE(std::uint32_t address, std::uint16_t word) override;
  int UP_LOAD(int wordCount, std::uint8_t* buffer) override;
  int DOWN_LOAD(int wordCount, const std::uint8_t* data) override;
  // READ_TRACE_RECORD and WRITE_TRACE_RECORD are the one-record form of the trace buffer exports,
  // starting at record.
  int READ_TRACE_RECORD(int record, std::uint8_t* fiveBytes) override;
  int READ_TRACE_BUF(int record, int count, std::uint8_t* buffer) override;
  int WRITE_TRACE_RECORD(int record, const std::uint8_t* fiveBytes) override;
  int Read_connect_status(std::uint8_t* sevenBytes) override;
  std::uint8_t Read_uc_status() override;
  std::uint16_t Read_ext_data() override;
  int Write_ext_data(std::uint16_t value) override;
  std::uint16_t Read_stack(int level) override;
  // Reads count stack elements from address 32 of the system space, then returns the stack pointer
  // rather than the read's status.
  std::uint8_t ReadStackArray(int count, std::uint8_t* buffer) override;
  int Write_stack(int level, std::uint16_t value) override;
  // Returns the status of the array write itself.
  int WriteStackArray(int count, const std::uint8_t* data) override;
  std::uint8_t Read_stack_pt() override;
  int Write_stack_pt(std::uint8_t value) override;
  std::uint8_t Read_control_port() override;
  std::uint8_t Read_cor_control() override;
  int Write_cor_control(std::uint8_t value) override;
  std::uint16_t Read_cycle_count() override;
  int Write_cycle_count(std::uint16_t value) override;
  std::uint8_t Read_cycle_count_status() override;
  int Read_break_register(int breakNumber, std::uint8_t* tenBytes) override;
  int Write_break_register(int breakNumber, const std::uint8_t* tenBytes) override;
  std::uint8_t Read_brc() override;
  int Write_brc(std::uint8_t value) override;
  std::uint8_t Read_brs() override;
  int Write_brs(std::uint8_t value) override;
  // Fills both outputs from one nine-byte read, so both must point to writable storage; the result
  // is that of the read.
  int ReadTracePointers(std::uint16_t* counter, std::uint16_t* pointer) override;
  std::uint8_t Read_trace_mode() override;
  int Write_trace_mode(std::uint8_t value) override;
  std::uint16_t Read_trace_control() override;
  int Write_trace_control(std::uint16_t value) override;
  std::uint8_t Read_trace_q_set_flag() override;
  int Write_trace_q_set_flag(std::uint8_t value) override;
  std::uint8_t Read_trace_status() override;
  int Write_trace_status(std::uint8_t value) override;
  std::uint16_t Read_trace_pt() override;
  int Write_trace_pt(std::uint16_t value) override;
  std::uint16_t Read_trace_loop() override;
  int Write_trace_loop(std::uint16_t value) override;
  std::uint16_t Read_trace_exc() override;
  std::uint8_t Read_trace_depth() override;
  int Write_trace_depth(std::uint8_t value) override;
  std::uint16_t Read_trace_cnt() override;
  int Write_trace_cnt(std::uint16_t value) override;
  int Read_trace_break_register(int index, std::uint8_t* tenBytes) override;
  int Write_trace_break_register(int index, const std::uint8_t* tenBytes) override;
  int Read_trace_qualify_register(int index, std::uint8_t* tenBytes) override;
  int Write_trace_qualify_register(int index, const std::uint8_t* tenBytes) override;
  int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) override;
  int Write_rsc_option(std::uint16_t count, const std::uint8_t* data) override;
  int Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) override;
  int Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) override;
  std::uint16_t Read_pc() override;
  int JUMP(std::uint16_t address) override;
  std::uint16_t Read_exec_inst() override;
  int Write_exec_inst(std::uint16_t value) override;
  int Write_prefetched_pc(std::uint16_t value) override;
  // Calls the global getport; Set_break_register compares its result with kAdaptorPort to pick its
  // transport.
  int getport() override;
  // Passes the cookie and callback to the global RegisterFrWrite and returns what it returns.
  FrWriteCallback RegisterFrWrite(std::uint16_t cookie, FrWriteCallback callback) override;
  int UnregisterFrWrite() override;
  int STAND_ALONE(const std::uint8_t* startUpCode) override;
  int get_rom_type() override;
  int erase_flash_rom() override;
  int download_flash_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) override;
  int download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) override;
  // Reserved95 to Reserved102 ignore their arguments and report 0.
  int Reserved95(int) override { return 0; }
  int Reserved96(int, int) override { return 0; }
  int Reserved97() override { return 0; }
  int Reserved98() override { return 0; }
  std::uint16_t Reserved99(int) override { return 0; }
  int Reserved100(int, int) override { return 0; }
  int Reserved101(int, int, int) override { return 0; }
  int Reserved102(int, int) override { return 0; }
  // Rejects break numbers outside 0 to 3 with 0. On the adaptor port it sends one command carrying
  // enable and the ten bytes. Otherwise it updates this break's two mode bits in brc and its
  // enable bit in brs, then writes the register.
  int Set_break_register(int breakNumber, int enable, int mode, const std::uint8_t* tenBytes) override;
  // Not part of the machine interface.
  virtual void Reserved121() {}
};

}  // namespace spindle
