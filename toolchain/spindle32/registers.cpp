// The emulator's registers by name: every export reduces to the space
// primitives or an adaptor command.
#include "registers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "adaptor.h"
#include "device_lock.h"
#include "driver.h"
#include "spaces.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

// The byte that every single-write command below stores into its register.
constexpr std::uint8_t kCommandValue = 0xFF;
// Bit 0x04 of core control, which BEGIN_CONFIG sets and END_CONFIG clears off the adaptor.
constexpr std::uint8_t kConfigurationBit = 0x04;
// Board type letters checked by POWER_ON_RESET and Write_io_option.
constexpr std::uint8_t kTypeB = 'B';
constexpr std::uint8_t kTypeC = 'C';

bool OnAdaptor() { return getport() == kAdaptorPort; }

std::uint16_t ReadSystemWord(std::uint16_t address) {
  std::uint8_t bytes[2] = {};
  // Reads two one-byte elements and assembles them little-endian.
  _hreadary(kSystemSpace, address, bytes, 2, 1);
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

int WriteSystemWord(std::uint16_t address, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  return _hwriteary(kSystemSpace, address, bytes, 2, 1);
}

std::uint16_t SocketBase(int socket) {
  // Sockets outside 1 to 3 use socket 0's base, so socket 5 reads socket 0.
  const int s = socket >= 1 && socket <= 3 ? socket : 0;
  return static_cast<std::uint16_t>(kSocketBase + kSocketStride * s);
}

int WriteDataRun(std::uint16_t address, const std::uint8_t* data, std::size_t count) {
  // An empty run writes nothing and reports success.
  return count == 0 ? 1 : _hwriteary(kDataSpace, address, data, static_cast<std::uint32_t>(count), 1);
}

// The board type (offset 0) or version (offset 1) of a socket.
std::uint8_t ReadBoard(int socket, int offset) {
  ExportScope scope;
  BEGIN_CONFIG();
  // Reads happen in configuration mode after 0xFF is written to the board select byte; reads of
  // 0x1F or 0x9F, and of 0xFF for the type, come back as 0.
  Write_data_space_resource(kBoardSelect, 0xFF);
  std::uint8_t value = Read_data_space_resource(static_cast<std::uint16_t>(SocketBase(socket) + offset));
  if (value == 0x1F || value == 0x9F || (offset == 0 && value == 0xFF)) value = 0;
  END_CONFIG();
  return value;
}

}  // namespace
}  // namespace spindle

using namespace spindle;

extern "C" {

std::uint8_t Read_system_resource(std::uint16_t address) { return ReadSpaceByte(kSystemSpace, address, 0); }
int Write_system_resource(std::uint16_t address, std::uint8_t value) {
  return WriteSpaceByte(kSystemSpace, address, value, 0);
}
std::uint8_t READ_CORE(std::uint16_t address) { return Read_system_resource(address); }
int MODIFY_CORE(std::uint16_t address, std::uint8_t value) { return Write_system_resource(address, value); }
std::uint8_t Read_data_space_resource(std::uint16_t address) { return ReadSpaceByte(kDataSpace, address, 0); }
int Write_data_space_resource(std::uint16_t address, std::uint8_t value) {
  return WriteSpaceByte(kDataSpace, address, value, 0);
}
std::uint8_t READ_RAM(std::uint16_t address) { return Read_data_space_resource(address); }
int MODIFY_RAM(std::uint16_t address, std::uint8_t value) { return Write_data_space_resource(address, value); }

// Identification.
std::uint8_t Read_core_type() { return Read_system_resource(kCoreType); }
std::uint8_t Read_core_ver() { return Read_system_resource(kCoreVersion); }
std::uint8_t Read_trace_type() { return Read_system_resource(kTraceType); }
std::uint8_t Read_trace_ver() { return Read_system_resource(kTraceVersion); }
std::uint8_t Read_io_type(int socket) { return ReadBoard(socket, 0); }
std::uint8_t Read_io_ver(int socket) { return ReadBoard(socket, 1); }

std::uint8_t Read_id_ver(std::uint8_t* twelveBytes) {
  ExportScope scope;
  std::fill_n(twelveBytes, 12, 0);
  // The adaptor answers all twelve bytes in one exchange, and its result is returned. Otherwise
  // the bytes are the core type and version, the trace type and version, then the type and version
  // for sockets 0 to 3, and byte 11 (socket 3's version) is returned.
  if (OnAdaptor()) return static_cast<std::uint8_t>(ExchangeShort(0x24, 0xC4, 12, twelveBytes));
  twelveBytes[0] = Read_core_type();
  twelveBytes[1] = Read_core_ver();
  twelveBytes[2] = Read_trace_type();
  twelveBytes[3] = Read_trace_ver();
  for (int s = 0; s < 4; ++s) {
    twelveBytes[4 + 2 * s] = Read_io_type(s);
    twelveBytes[5 + 2 * s] = Read_io_ver(s);
  }
  return twelveBytes[11];
}

// Run control.
int SW_RESET() { return LongCommand(kSoftwareReset); }
// Start and trace commands are single writes; stop, step and the resets go through LongCommand.
int EMU_START() { return Write_system_resource(kStart, kCommandValue); }
int EMU_STOP() { return LongCommand(kStop); }
int TRACE_START() { return Write_system_resource(kTraceStart, kCommandValue); }
int TRACE_STOP() { return Write_system_resource(kTraceStop, kCommandValue); }
int CLEAR_TRACE_RECORD_POINT() { return Write_system_resource(kClearTraceRecordPoint, kCommandValue); }
int CLEAR_TRACE_COUNTER() { return Write_system_resource(kClearTraceCounter, kCommandValue); }

int BEGIN_CONFIG() {
  if (OnAdaptor()) return SendAdaptorShort(0x31);
  ExportScope scope;
  // Read_cor_control keeps only the low three bits, so higher core control bits are written back
  // as zero.
  return Write_system_resource(kCoreControl, static_cast<std::uint8_t>(Read_cor_control() | kConfigurationBit));
}

int END_CONFIG() {
  if (OnAdaptor()) return SendAdaptorShort(0x32);
  ExportScope scope;
  return Write_system_resource(kCoreControl, static_cast<std::uint8_t>(Read_cor_control() & ~kConfigurationBit));
}

int POWER_ON_RESET() {
  ExportScope scope;
  EMU_STOP();
  BEGIN_CONFIG();
  // Every socket 0 to 3 gets 1 written at offset 15 unless its board is type C at version 2 or
  // later; the power-on reset follows once configuration mode ends.
  for (int s = 0; s < 4; ++s) {
    const std::uint16_t base = static_cast<std::uint16_t>(kSocketBase + kSocketStride * s);
    Write_data_space_resource(kBoardSelect, 0xFF);
    const std::uint8_t type = Read_data_space_resource(base);
    const std::uint8_t version = Read_data_space_resource(static_cast<std::uint16_t>(base + 1));
    if (!(type == kTypeC && version >= 2)) Write_data_space_resource(static_cast<std::uint16_t>(base + 15), 1);
  }
  END_CONFIG();
  return LongCommand(kPowerOnReset);
}

std::uint16_t STEP() {
  ExportScope scope;
  if (OnAdaptor()) {
    std::uint8_t pc[2] = {};
    // The adaptor steps and returns the new PC in one exchange, or 0 on failure; otherwise the PC
    // is read after the step.
    if (ExchangeShort(0x22, 0xC2, 2, pc) == 0) return 0;
    return static_cast<std::uint16_t>(pc[0] | (pc[1] << 8));
  }
  LongCommand(kSingleStep);
  return Read_pc();
}

std::uint16_t Read_pc() {
  ExportScope scope;
  if (OnAdaptor()) {
    std::uint8_t pc[2] = {};
    if (ExchangeShort(0x21, 0xC1, 2, pc) == 0) return 0;
    return static_cast<std::uint16_t>(pc[0] | (pc[1] << 8));
  }
  // The high byte lives in system space and the low byte in data space at kPcLow.
  const std::uint8_t high = Read_system_resource(kPcHigh);
  return static_cast<std::uint16_t>((high << 8) | Read_data_space_resource(kPcLow));
}

int JUMP(std::uint16_t address) {
  ExportScope scope;
  // The low byte is written before the high byte; Write_pc is this same function.
  Write_data_space_resource(kPcLow, static_cast<std::uint8_t>(address));
  return Write_system_resource(kPcHigh, static_cast<std::uint8_t>(address >> 8));
}
int Write_pc(std::uint16_t address) __attribute__((alias("JUMP")));  // one implementation, two names

// Core registers.
std::uint8_t Read_uc_status() { return Read_system_resource(kUcStatus); }
// Only the low three bits are returned, although writes store the full byte.
std::uint8_t Read_cor_control() { return Read_system_resource(kCoreControl) & 7; }
int Write_cor_control(std::uint8_t value) { return Write_system_resource(kCoreControl, value); }
std::uint8_t Read_pc_high() { return Read_system_resource(kPcHigh); }
int Write_pc_high(std::uint8_t value) { return Write_system_resource(kPcHigh, value); }
std::uint8_t Read_stack_pt() { return Read_system_resource(kStackPointer); }
int Write_stack_pt(std::uint8_t value) { return Write_system_resource(kStackPointer, value); }
std::uint16_t Read_ext_data() { return ReadSystemWord(kExtData); }
int Write_ext_data(std::uint16_t value) { return WriteSystemWord(kExtData, value); }
std::uint16_t Read_exec_inst() { return ReadSystemWord(kExecInst); }
int Write_exec_inst(std::uint16_t value) { return WriteSystemWord(kExecInst, value); }
int Write_prefetched_pc(std::uint16_t value) { return WriteSystemWord(kPrefetchedPc, value); }
// Only bit 0 is read or written.
std::uint8_t Read_carry_test() { return Read_system_resource(kCarryTest) & 1; }
int Write_carry_test(std::uint8_t value) { return Write_system_resource(kCarryTest, value & 1); }
std::uint16_t Read_cycle_count() { return ReadSystemWord(kCycleCount); }
int Write_cycle_count(std::uint16_t value) { return WriteSystemWord(kCycleCount, value); }
std::uint8_t Read_cycle_count_status() { return Read_system_resource(kCycleCountStatus); }
std::uint8_t Read_control_port() { return Read_system_resource(kControlPort); }
std::uint8_t Read_index_high() { return Read_system_resource(kIndex); }
// Both names read the single kIndex byte.
std::uint8_t Read_index_low() __attribute__((alias("Read_index_high")));

std::uint16_t Read_stack(int level) {
  std::uint8_t bytes[2] = {};
  // level is a byte offset from kStackBase, so level 1 reads the bytes at offsets 1 and 2.
  ReadSpaceBlock(kSystemSpace, static_cast<std::uint16_t>(kStackBase + level), bytes, 2);
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

int Write_stack(int level, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  return WriteSpaceBlock(kSystemSpace, static_cast<std::uint16_t>(kStackBase + level), bytes, 2);
}

// Breakpoints.
int Read_break_register(int n, std::uint8_t* tenBytes) {
  // n & 3 keeps the index within four registers kRegisterStride apart, so n = 5 reads register 1.
  return _hreadary(kSystemSpace, kBreakRegisters + kRegisterStride * static_cast<std::uint32_t>(n & 3), tenBytes, 10, 1);
}
int Write_break_register(int n, const std::uint8_t* tenBytes) {
  return _hwriteary(kSystemSpace, kBreakRegisters + kRegisterStride * static_cast<std::uint32_t>(n & 3), tenBytes, 10, 1);
}
std::uint8_t Read_brc() { return Read_system_resource(kBreakControl); }
int Write_brc(std::uint8_t value) { return Write_system_resource(kBreakControl, value); }
std::uint8_t Read_brs() { return Read_system_resource(kBreakSelect); }
int Write_brs(std::uint8_t value) { return Write_system_resource(kBreakSelect, value); }

// Trace.
int READ_TRACE_BUF(int record, int count, std::uint8_t* buffer) {
  // A negative record or count fails; each record is five bytes of the trace space.
  if (record < 0 || count < 0) return 0;
  return _hreadary(kTraceSpace, static_cast<std::uint32_t>(record), buffer, static_cast<std::uint32_t>(count), 5);
}
int WRITE_TRACE_BUF(int record, int count, const std::uint8_t* data) {
  if (record < 0 || count < 0) return 0;
  return _hwriteary(kTraceSpace, static_cast<std::uint32_t>(record), data, static_cast<std::uint32_t>(count), 5);
}
// The mask keeps bits 0 to 2 and bits 4 and 5, the low and high fields that Machine reads.
std::uint8_t Read_trace_mode() { return Read_system_resource(kTraceMode) & 0x37; }
int Write_trace_mode(std::uint8_t value) { return Write_system_resource(kTraceMode, value); }
std::uint8_t Read_trace_trigger() { return Read_system_resource(kTraceTrigger); }
int Write_trace_trigger(std::uint8_t value) { return Write_system_resource(kTraceTrigger, value); }
std::uint8_t Read_trace_qualify() { return Read_system_resource(kTraceQualify); }
int Write_trace_qualify(std::uint8_t value) { return Write_system_resource(kTraceQualify, value); }
std::uint16_t Read_trace_control() { return ReadSystemWord(kTraceControl); }
int Write_trace_control(std::uint16_t value) { return WriteSystemWord(kTraceControl, value); }
// Six flags, one per trace qualify register.
std::uint8_t Read_trace_q_set_flag() { return Read_system_resource(kTraceQSetFlag) & 0x3F; }
int Write_trace_q_set_flag(std::uint8_t value) { return Write_system_resource(kTraceQSetFlag, value); }
std::uint8_t Read_trace_status() { return Read_system_resource(kTraceStatus); }
int Write_trace_status(std::uint8_t value) { return Write_system_resource(kTraceStatus, value); }
std::uint16_t Read_trace_pt() { return ReadSystemWord(kTracePointer); }
int Write_trace_pt(std::uint16_t value) { return WriteSystemWord(kTracePointer, value); }
std::uint16_t Read_trace_loop() { return ReadSystemWord(kTraceLoop); }
int Write_trace_loop(std::uint16_t value) { return WriteSystemWord(kTraceLoop, value); }
std::uint16_t Read_trace_exc() { return ReadSystemWord(kTraceException); }
int Write_trace_exc(std::uint16_t value) { return WriteSystemWord(kTraceException, value); }
std::uint8_t Read_trace_depth() { return Read_system_resource(kTraceDepth); }
int Write_trace_depth(std::uint8_t value) { return Write_system_resource(kTraceDepth, value); }
std::uint16_t Read_trace_cnt() { return ReadSystemWord(kTraceCounter); }
int Write_trace_cnt(std::uint16_t value) { return WriteSystemWord(kTraceCounter, value); }
int Read_trace_break_register(int index, std::uint8_t* tenBytes) {
  // index & 1 limits it to the two trace break registers.
  return _hreadary(kSystemSpace, kTraceBreakRegisters + kRegisterStride * static_cast<std::uint32_t>(index & 1), tenBytes, 10, 1);
}
int Write_trace_break_register(int index, const std::uint8_t* tenBytes) {
  return _hwriteary(kSystemSpace, kTraceBreakRegisters + kRegisterStride * static_cast<std::uint32_t>(index & 1), tenBytes, 10, 1);
}
int Read_trace_qualify_register(int index, std::uint8_t* tenBytes) {
  // Only indices 0 to 5 are accepted, matching Machine's six qualify registers.
  if (index < 0 || index > 5) return 0;
  return _hreadary(kSystemSpace, kTraceQualifyRegisters + kRegisterStride * static_cast<std::uint32_t>(index), tenBytes, 10, 1);
}
int Write_trace_qualify_register(int index, const std::uint8_t* tenBytes) {
  if (index < 0 || index > 5) return 0;
  return _hwriteary(kSystemSpace, kTraceQualifyRegisters + kRegisterStride * static_cast<std::uint32_t>(index), tenBytes, 10, 1);
}

// Option blocks.
int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) {
  ExportScope scope;
  // The count is clamped to kMaxResourceOptionCount; off the adaptor the read happens in
  // configuration mode, and END_CONFIG's result is returned.
  const std::uint16_t n = std::min(count, kMaxResourceOptionCount);
  if (OnAdaptor()) return Exchange(0x23, n, {}, 0xC3, n, buffer);
  BEGIN_CONFIG();
  _hreadary(kDataSpace, kResourceOptions, buffer, n, 1);
  return END_CONFIG();
}

int Write_rsc_option(std::uint16_t count, const std::uint8_t* data) {
  ExportScope scope;
  const std::uint16_t n = std::min(count, kMaxResourceOptionCount);
  if (OnAdaptor()) {
    // The first two bytes ride in the parameter: fewer than two have nowhere to go.
    if (n < 2) return 0;
    const auto parameter = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    // The rest, n - 2 bytes from data + 2, goes as the block.
    return SendAdaptorBlock(0x33, parameter, 1, n - 2u, data + 2);
  }
  BEGIN_CONFIG();
  _hwriteary(kDataSpace, kResourceOptions, data, n, 1);
  return END_CONFIG();
}

int Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) {
  ExportScope scope;
  BEGIN_CONFIG();
  // The result is END_CONFIG's, not the read's.
  _hreadary(kDataSpace, SocketBase(socket), buffer, count, 1);
  return END_CONFIG();
}

int Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) {
  ExportScope scope;
  const std::uint16_t base = SocketBase(socket);
  const std::size_t n = count;
  // The type is read before configuration mode starts, since ReadBoard enters and leaves that mode
  // itself and would end it early.
  const std::uint8_t type = Read_io_type(socket);
  BEGIN_CONFIG();
  // Offset 2 is zeroed before the other writes; the final run of bytes 0 to 4 may overwrite it.
  Write_data_space_resource(static_cast<std::uint16_t>(base + 2), 0);
  if (n > 128) {
    // Blocks over 128 bytes use offset 13 as a switch: under 0 the window at offset 16 takes bytes
    // 16 to 127, and under 1 it takes bytes 144 onward. For 200 bytes that means 112 bytes, then
    // 56.
    Write_data_space_resource(static_cast<std::uint16_t>(base + 13), 0);
    WriteDataRun(static_cast<std::uint16_t>(base + 16), data + 16, 112);
    Write_data_space_resource(static_cast<std::uint16_t>(base + 13), 1);
    if (n > 144) WriteDataRun(static_cast<std::uint16_t>(base + 16), data + 144, n - 144);
    // Bytes 128 to 132 as far as the block holds them.
    WriteDataRun(base, data + 128, std::min<std::size_t>(5, n - 128));
    // Offset 13 goes back to 0 before the low bytes are written.
    Write_data_space_resource(static_cast<std::uint16_t>(base + 13), 0);
  } else if (n > 16) {
    // For 17 to 128 bytes, bytes 16 onward go straight to offset 16.
    WriteDataRun(static_cast<std::uint16_t>(base + 16), data + 16, n - 16);
  }
  // Bytes 6 to 14 go to offsets 6 to 14 and bytes 0 to 4 to offsets 0 to 4, as far as the block
  // holds them.
  if (n > 6) WriteDataRun(static_cast<std::uint16_t>(base + 6), data + 6, std::min<std::size_t>(n, 15) - 6);
  WriteDataRun(base, data, std::min<std::size_t>(n, 5));
  const bool fifth = socket == 2 && type == kTypeB && n > 5;
  // Offset 5 takes data[5] only for a type B board in socket 2 with more than five bytes;
  // otherwise it is zeroed.
  Write_data_space_resource(static_cast<std::uint16_t>(base + 5), fifth ? data[5] : 0);
  return END_CONFIG();
}

}  // extern "C"
