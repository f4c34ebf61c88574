/*
 * Implements CEmulator mostly by calling, for each slot, the library export of the same name, so
 * every object reaches the same emulator state. The other slots adapt their arguments. Array reads
 * and writes go to _hreadary and _hwriteary with an address space, a start address and a final
 * argument of 1, or 2 for the stack. The trace record slots become one-record trace buffer calls,
 * and two RAM registers are primed by first reading their partner. Set_break_register alone picks
 * a transport: one adaptor command on the adaptor port, otherwise read-modify-writes of brc and
 * brs.
 */
#include "emulator.h"

#include "adaptor.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

// Space selector for data-array transfers, passed as the first argument of _hreadary and
// _hwriteary.
constexpr int kDataSpace = 1;
// Space selector for the stack array and the trace pointer bytes.
constexpr int kSystemSpace = 3;
// Start address of the stack array within kSystemSpace.
constexpr std::uint32_t kStackAddress = 32;
constexpr std::uint32_t kTracePointerAddress = 2582;
// The nine bytes cover both fields: bytes 0-1 hold the pointer and bytes 7-8 the counter, and the
// bytes between are read and dropped.
constexpr std::uint32_t kTracePointerBytes = 9;
// Valid break numbers run from 0 to 3. brc gives each two bits, so four breaks fill its eight
// bits.
constexpr int kBreakCount = 4;
// Size of one break register image; the adaptor payload adds one leading enable byte, 11 bytes in
// all.
constexpr int kBreakRegisterSize = 10;

// The counts of the array slots are never negative on the way to the exports.
std::uint32_t Count(int count) { return count < 0 ? 0u : static_cast<std::uint32_t>(count); }

}  // namespace

// Each forwarding slot calls the global export with :: so that it does not recurse into this
// class's own member of the same name.
int CEmulator::xconnect(int port) { return ::xconnect(port); }
std::uint8_t CEmulator::Read_id_ver(std::uint8_t* twelveBytes) { return ::Read_id_ver(twelveBytes); }
std::uint8_t CEmulator::Read_core_type() { return ::Read_core_type(); }
std::uint8_t CEmulator::Read_core_ver() { return ::Read_core_ver(); }
std::uint8_t CEmulator::Read_trace_type() { return ::Read_trace_type(); }
std::uint8_t CEmulator::Read_trace_ver() { return ::Read_trace_ver(); }
std::uint8_t CEmulator::Read_io_type(int socket) { return ::Read_io_type(socket); }
std::uint8_t CEmulator::Read_io_ver(int socket) { return ::Read_io_ver(socket); }
int CEmulator::SW_RESET() { return ::SW_RESET(); }
int CEmulator::POWER_ON_RESET() { return ::POWER_ON_RESET(); }
int CEmulator::EMU_START() { return ::EMU_START(); }
int CEmulator::EMU_STOP() { return ::EMU_STOP(); }
std::uint16_t CEmulator::STEP() { return ::STEP(); }
int CEmulator::TRACE_START() { return ::TRACE_START(); }
int CEmulator::TRACE_STOP() { return ::TRACE_STOP(); }
int CEmulator::CLEAR_TRACE_COUNTER() { return ::CLEAR_TRACE_COUNTER(); }
int CEmulator::CLEAR_TRACE_RECORD_POINT() { return ::CLEAR_TRACE_RECORD_POINT(); }

// Two registers that the emulator latches in pairs: the high half is read first.
std::uint8_t CEmulator::READ_RAM(std::uint16_t address) {
  // Only 13 and 16 are primed. The byte read from 12 or 15 is discarded, and the requested address
  // is always read last.
  if (address == 13) ::READ_RAM(12);
  if (address == 16) ::READ_RAM(15);
  return ::READ_RAM(address);
}

int CEmulator::MODIFY_RAM(std::uint16_t address, std::uint8_t value) { return ::MODIFY_RAM(address, value); }

int CEmulator::ReadDataArray(std::uint16_t address, int count, std::uint8_t* buffer) {
  // Returns _hreadary's result; the final argument is 1 here and 2 for the stack arrays.
  return ::_hreadary(kDataSpace, address, buffer, Count(count), 1);
}

int CEmulator::WriteDataArray(std::uint16_t address, int count, const std::uint8_t* data) {
  ::_hwriteary(kDataSpace, address, data, Count(count), 1);
  return 1;
}

std::uint16_t CEmulator::READ_CODE(std::uint32_t address) { return ::READ_CODE(address); }
int CEmulator::WRITE_CODE(std::uint32_t address, std::uint16_t word) { return ::WRITE_CODE(address, word); }
int CEmulator::UP_LOAD(int wordCount, std::uint8_t* buffer) { return ::UP_LOAD(wordCount, buffer); }
int CEmulator::DOWN_LOAD(int wordCount, const std::uint8_t* data) { return ::DOWN_LOAD(wordCount, data); }
// A single trace record is READ_TRACE_BUF with a count of 1, written into the caller's buffer.
int CEmulator::READ_TRACE_RECORD(int record, std::uint8_t* fiveBytes) { return ::READ_TRACE_BUF(record, 1, fiveBytes); }
int CEmulator::READ_TRACE_BUF(int record, int count, std::uint8_t* buffer) { return ::READ_TRACE_BUF(record, count, buffer); }
int CEmulator::WRITE_TRACE_RECORD(int record, const std::uint8_t* fiveBytes) {
  return ::WRITE_TRACE_BUF(record, 1, fiveBytes);
}
int CEmulator::Read_connect_status(std::uint8_t* sevenBytes) { return ::Read_connect_status(sevenBytes); }
std::uint8_t CEmulator::Read_uc_status() { return ::Read_uc_status(); }
std::uint16_t CEmulator::Read_ext_data() { return ::Read_ext_data(); }
int CEmulator::Write_ext_data(std::uint16_t value) { return ::Write_ext_data(value); }
std::uint16_t CEmulator::Read_stack(int level) { return ::Read_stack(level); }

std::uint8_t CEmulator::ReadStackArray(int count, std::uint8_t* buffer) {
  ::_hreadary(kSystemSpace, kStackAddress, buffer, Count(count), 2);
  // Returns the stack pointer read after the transfer, not the transfer's status.
  return ::Read_stack_pt();
}

int CEmulator::Write_stack(int level, std::uint16_t value) { return ::Write_stack(level, value); }

int CEmulator::WriteStackArray(int count, const std::uint8_t* data) {
  // Unlike ReadStackArray, this returns the transfer's own result.
  return ::_hwriteary(kSystemSpace, kStackAddress, data, Count(count), 2);
}

std::uint8_t CEmulator::Read_stack_pt() { return ::Read_stack_pt(); }
int CEmulator::Write_stack_pt(std::uint8_t value) { return ::Write_stack_pt(value); }
std::uint8_t CEmulator::Read_control_port() { return ::Read_control_port(); }
std::uint8_t CEmulator::Read_cor_control() { return ::Read_cor_control(); }
int CEmulator::Write_cor_control(std::uint8_t value) { return ::Write_cor_control(value); }
std::uint16_t CEmulator::Read_cycle_count() { return ::Read_cycle_count(); }
int CEmulator::Write_cycle_count(std::uint16_t value) { return ::Write_cycle_count(value); }
std::uint8_t CEmulator::Read_cycle_count_status() { return ::Read_cycle_count_status(); }
int CEmulator::Read_break_register(int breakNumber, std::uint8_t* tenBytes) {
  return ::Read_break_register(breakNumber, tenBytes);
}
int CEmulator::Write_break_register(int breakNumber, const std::uint8_t* tenBytes) {
  return ::Write_break_register(breakNumber, tenBytes);
}
std::uint8_t CEmulator::Read_brc() { return ::Read_brc(); }
int CEmulator::Write_brc(std::uint8_t value) { return ::Write_brc(value); }
std::uint8_t CEmulator::Read_brs() { return ::Read_brs(); }
int CEmulator::Write_brs(std::uint8_t value) { return ::Write_brs(value); }

// The nine trace bytes from 2582 on: the pointer at 2582-2583, the counter at 2589-2590.
int CEmulator::ReadTracePointers(std::uint16_t* counter, std::uint16_t* pointer) {
  std::uint8_t bytes[kTracePointerBytes] = {};
  // One read fetches both fields. The outputs are set whatever the result, and bytes the read left
  // untouched stay 0. With bytes[0] = 0x34 and bytes[1] = 0x12 the pointer is 0x1234.
  const int result = ::_hreadary(kSystemSpace, kTracePointerAddress, bytes, kTracePointerBytes, 1);
  *counter = static_cast<std::uint16_t>(bytes[7] | (bytes[8] << 8));
  *pointer = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  return result;
}

std::uint8_t CEmulator::Read_trace_mode() { return ::Read_trace_mode(); }
int CEmulator::Write_trace_mode(std::uint8_t value) { return ::Write_trace_mode(value); }
std::uint16_t CEmulator::Read_trace_control() { return ::Read_trace_control(); }
int CEmulator::Write_trace_control(std::uint16_t value) { return ::Write_trace_control(value); }
std::uint8_t CEmulator::Read_trace_q_set_flag() { return ::Read_trace_q_set_flag(); }
int CEmulator::Write_trace_q_set_flag(std::uint8_t value) { return ::Write_trace_q_set_flag(value); }
std::uint8_t CEmulator::Read_trace_status() { return ::Read_trace_status(); }
int CEmulator::Write_trace_status(std::uint8_t value) { return ::Write_trace_status(value); }
std::uint16_t CEmulator::Read_trace_pt() { return ::Read_trace_pt(); }
int CEmulator::Write_trace_pt(std::uint16_t value) { return ::Write_trace_pt(value); }
std::uint16_t CEmulator::Read_trace_loop() { return ::Read_trace_loop(); }
int CEmulator::Write_trace_loop(std::uint16_t value) { return ::Write_trace_loop(value); }
std::uint16_t CEmulator::Read_trace_exc() { return ::Read_trace_exc(); }
std::uint8_t CEmulator::Read_trace_depth() { return ::Read_trace_depth(); }
int CEmulator::Write_trace_depth(std::uint8_t value) { return ::Write_trace_depth(value); }
std::uint16_t CEmulator::Read_trace_cnt() { return ::Read_trace_cnt(); }
int CEmulator::Write_trace_cnt(std::uint16_t value) { return ::Write_trace_cnt(value); }
int CEmulator::Read_trace_break_register(int index, std::uint8_t* tenBytes) {
  return ::Read_trace_break_register(index, tenBytes);
}
int CEmulator::Write_trace_break_register(int index, const std::uint8_t* tenBytes) {
  return ::Write_trace_break_register(index, tenBytes);
}
int CEmulator::Read_trace_qualify_register(int index, std::uint8_t* tenBytes) {
  return ::Read_trace_qualify_register(index, tenBytes);
}
int CEmulator::Write_trace_qualify_register(int index, const std::uint8_t* tenBytes) {
  return ::Write_trace_qualify_register(index, tenBytes);
}
int CEmulator::Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) { return ::Read_rsc_option(count, buffer); }
int CEmulator::Write_rsc_option(std::uint16_t count, const std::uint8_t* data) {
  return ::Write_rsc_option(count, data);
}
int CEmulator::Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) {
  return ::Read_io_option(socket, count, buffer);
}
int CEmulator::Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) {
  return ::Write_io_option(socket, count, data);
}
std::uint16_t CEmulator::Read_pc() { return ::Read_pc(); }
int CEmulator::JUMP(std::uint16_t address) { return ::JUMP(address); }
std::uint16_t CEmulator::Read_exec_inst() { return ::Read_exec_inst(); }
int CEmulator::Write_exec_inst(std::uint16_t value) { return ::Write_exec_inst(value); }
int CEmulator::Write_prefetched_pc(std::uint16_t value) { return ::Write_prefetched_pc(value); }
int CEmulator::getport() { return ::getport(); }
FrWriteCallback CEmulator::RegisterFrWrite(std::uint16_t cookie, FrWriteCallback callback) {
  return ::RegisterFrWrite(cookie, callback);
}
int CEmulator::UnregisterFrWrite() { return ::UnregisterFrWrite(); }
int CEmulator::STAND_ALONE(const std::uint8_t* startUpCode) { return ::STAND_ALONE(startUpCode); }
int CEmulator::get_rom_type() { return ::get_rom_type(); }
int CEmulator::erase_flash_rom() { return ::erase_flash_rom(); }
int CEmulator::download_flash_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) {
  return ::download_flash_rom(address, wordCount, data);
}
int CEmulator::download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) {
  return ::download_sram_rom(address, wordCount, data);
}

int CEmulator::Set_break_register(int breakNumber, int enable, int mode, const std::uint8_t* tenBytes) {
  // A negative break number or 4 and above returns 0 before any emulator access.
  if (breakNumber < 0 || breakNumber >= kBreakCount) return 0;
  if (getport() == kAdaptorPort) {
    // Adaptor payload: enable cut to one byte, then the ten register bytes.
    std::uint8_t data[1 + kBreakRegisterSize];
    data[0] = static_cast<std::uint8_t>(enable);
    for (int i = 0; i < kBreakRegisterSize; ++i) data[1 + i] = tenBytes[i];
    // Mode goes in the high byte and the break number in the low byte: mode 1 for break 2 gives
    // 0x0102.
    const auto parameter = static_cast<std::uint16_t>(((mode & 0xFF) << 8) | breakNumber);
    return SendAdaptorCommand(kSetBreakRegisterCommand, parameter, data);
  }
  // Each break owns two bits of brc at 2*breakNumber. For break 2, mode 1 and brc 0xFF, the mask
  // clears bits 4-5 to give 0xCF, and the mode sets bit 4 to give 0xDF.
  const unsigned control = (Read_brc() & ~(3u << (2 * breakNumber))) | ((mode & 3u) << (2 * breakNumber));
  Write_brc(static_cast<std::uint8_t>(control));
  // brs holds one enable bit per break. Any non-zero enable sets it, so for break 2 only bit 2
  // changes and the other bits stay.
  const unsigned select = (Read_brs() & ~(1u << breakNumber)) | ((enable != 0 ? 1u : 0u) << breakNumber);
  Write_brs(static_cast<std::uint8_t>(select));
  // The register image is written last, after brc and brs, and its result is what the caller gets;
  // the results of Write_brc and Write_brs are not checked.
  return Write_break_register(breakNumber, tenBytes);
}

}  // namespace spindle
