// The emulator's self tests: patterns written to a space and read back, and
// the tests of the flash chips.
#include <chrono>
#include <thread>
#include <vector>

#include "device_lock.h"
#include "flash.h"
#include "registers.h"
#include "spaces.h"
#include "spindle/exports.h"
#include "timings.h"

namespace spindle {
namespace {

// Fourteen bytes written starting at kResourceOptions (8032), so they cover addresses 8032 through
// 8045.
constexpr std::uint8_t kTestOptions[14] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x18};
// This is 8032 + 13, the last byte that kTestOptions covers, and it is overwritten when the
// configuration is closed at once.
constexpr std::uint16_t kLastOptionByte = 8045;
// Default element count for Test_code_space; each element is two bytes wide, so 65,536 bytes are
// written.
constexpr int kCodeWords = 32768;
// Trace space is tested as 8192 elements of five bytes each.
constexpr int kTraceRecords = 8192;
// Maximum number of erase-and-check rounds that test_erase makes before it reports failure.
constexpr int kEraseAttempts = 6;

// Writes `pattern` to the space and reads it back; the first differing byte
// gives its lane + 1, agreement gives 0.
int WriteAndCompare(int space, std::uint32_t address, std::uint32_t count, int width, const std::vector<std::uint8_t>& pattern) {
  // On ROM type 1, program space is loaded through DOWN_LOAD, which is given only the count and
  // the data, not the address; a zero return from it counts as lane 1 failing before any readback.
  if (space == kProgramSpace && get_rom_type() == 1) {
    if (DOWN_LOAD(static_cast<int>(count), pattern.data()) == 0) return 1;
  } else {
    _hwriteary(space, address, pattern.data(), count, width);
  }
  std::vector<std::uint8_t> back(pattern.size(), 0);
  _hreadary(space, address, back.data(), count, width);
  for (std::size_t d = 0; d < pattern.size(); ++d)
    if (back[d] != pattern[d]) return static_cast<int>(d % static_cast<std::size_t>(width)) + 1;
  return 0;
}

bool RangeMatches(int space, std::uint32_t address, std::uint32_t count, std::uint8_t value, int width) {
  // Every one of the count * width bytes carries the same value; the result is true only when the
  // whole readback equals it.
  const std::vector<std::uint8_t> pattern(static_cast<std::size_t>(count) * width, value);
  std::vector<std::uint8_t> back(pattern.size(), 0);
  _hwriteary(space, address, pattern.data(), count, width);
  _hreadary(space, address, back.data(), count, width);
  return back == pattern;
}

void ClearSocketOptions() {
  const std::vector<std::uint8_t> zeros(128, 0);
  // Zeroes 128 bytes in each of three socket blocks, at 7296, 7552 and 7808.
  for (int s = 0; s < 3; ++s) _hwriteary(kDataSpace, kSocketBase + kSocketStride * s, zeros.data(), 128, 1);
}

// Writes a value, reads it back under a mask; true when they agree.
template <typename Write, typename Read>
bool Check(Write write, Read read, unsigned value, unsigned mask) {
  write(value);
  // Only the masked bits are compared, so bits the register does not keep cannot fail the check.
  return (read() & mask) == (value & mask);
}

}  // namespace
}  // namespace spindle

using namespace spindle;

extern "C" {

int _mask_compare(std::uint8_t value, const std::uint8_t* data, std::uint32_t count, std::uint8_t mask) {
  // Only the low 16 bits of count are used, so a count of 0x10005 checks 5 bytes. A count of zero
  // matches and returns 1.
  const std::uint32_t n = count & 0xFFFF;
  for (std::uint32_t i = 0; i < n; ++i)
    if ((value & mask) != (data[i] & mask)) return 0;
  return 1;
}

// Stops the core and opens configuration before loading the test options. With a nonzero flag, the
// last option byte becomes 0x98 and configuration is closed here. With zero it stays open, and
// callers such as _reset_io_option call END_CONFIG themselves. The settle wait runs in both cases.
void _config_before_test(int flag) {
  ExportScope scope;
  EMU_STOP();
  BEGIN_CONFIG();
  _hwriteary(kDataSpace, kResourceOptions, kTestOptions, sizeof kTestOptions, 1);
  if (flag != 0) {
    Write_data_space_resource(kLastOptionByte, 0x98);
    END_CONFIG();
  }
  std::this_thread::sleep_for(SpindleTimings().settle);
}

int _reset_io_option() {
  ExportScope scope;
  _config_before_test(0);
  ClearSocketOptions();
  return END_CONFIG();
}

int _test(int space, std::uint32_t address, std::uint32_t count, int width) {
  // An empty request passes with 0 and does not reset or touch the hardware.
  if (width <= 0 || count == 0) return 0;
  ExportScope scope;
  POWER_ON_RESET();
  std::vector<std::uint8_t> pattern(static_cast<std::size_t>(count) * width);
  // Byte i is the low byte of (i >> 8) + i, so the pattern shifts by one in each 256-byte block:
  // byte 255 is 0xFF, byte 256 is 0x01, byte 0x101 is 0x02.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>((i >> 8) + i);
  if (const int lane = WriteAndCompare(space, address, count, width, pattern); lane != 0) return lane;
  // The second pass writes the complement, so every bit is written both as 0 and as 1.
  for (std::uint8_t& b : pattern) b ^= 0xFF;
  return WriteAndCompare(space, address, count, width, pattern);
}

int _range_test(int space, std::uint32_t address, std::uint32_t count, std::uint8_t fill) {
  ExportScope scope;
  return RangeMatches(space, address, count, fill, 1) ? 1 : 0;
}

int _mask_test(int space, std::uint32_t address, std::uint32_t count, std::uint8_t value, int width) {
  if (width <= 0) return 0;
  ExportScope scope;
  // The masks 0x55 and 0xAA pick alternating bits. A value of 0xFF is checked first as 0x55, then
  // as 0xAA, and both ranges must match.
  return RangeMatches(space, address, count, value & 0x55, width) && RangeMatches(space, address, count, value & 0xAA, width)
             ? 1
             : 0;
}

int Test_code_space() { return Test_large_code_space(kCodeWords); }

int Test_large_code_space(int wordCount) {
  if (wordCount <= 0) return 2;
  ExportScope scope;
  _config_before_test(1);
  // Any lane failure, like an invalid count, becomes 2, so the caller cannot tell which lane
  // failed.
  return _test(kProgramSpace, 0, static_cast<std::uint32_t>(wordCount), 2) == 0 ? 0 : 2;
}

int Test_trace_space() {
  ExportScope scope;
  _config_before_test(1);
  // Unlike the code-space test, this returns the failing lane + 1 (1 to 5) or 0.
  return _test(kTraceSpace, 0, kTraceRecords, 5);
}

int Test_data_space() {
  ExportScope scope;
  _config_before_test(0);
  ClearSocketOptions();
  END_CONFIG();
  // Checks 224 bytes at 32 through 255, then 31 windows of 192 bytes at 320 + 256k, the last at
  // 8000. Each _test call does its own power-on reset.
  if (_test(kDataSpace, 32, 224, 1) != 0) return 1;
  for (std::uint32_t a = 320; a <= 8000; a += 256)
    if (_test(kDataSpace, a, 192, 1) != 0) return 1;
  return 0;
}

int Test_uc_resource_option() {
  ExportScope scope;
  _config_before_test(0);
  struct Range {
    std::uint32_t address, count;
    std::uint8_t fill;
  };
  // Each range is written with one fill and read back. The first mismatch returns 1 before
  // END_CONFIG is called.
  constexpr Range kRanges[] = {{8032, 6, 0x55}, {8032, 6, 0xAA}, {8039, 6, 0x55}, {8039, 6, 0xAA},
                               {8045, 1, 0x55}, {8045, 1, 0x2A}, {8038, 1, 0x0A}, {8038, 1, 0x55}};
  for (const Range& r : kRanges)
    if (_range_test(kDataSpace, r.address, r.count, r.fill) == 0) return 1;
  // Only after every range has passed is 8038 set to 5 and configuration closed.
  Write_data_space_resource(8038, 5);
  END_CONFIG();
  return 0;
}

int Test_system_space() {
  ExportScope scope;
  _config_before_test(1);
  auto byteCheck = [](std::uint16_t address, unsigned value, unsigned mask) {
    return Check([&](unsigned v) { Write_system_resource(address, static_cast<std::uint8_t>(v)); },
                 [&] { return static_cast<unsigned>(Read_system_resource(address)); }, value, mask);
  };
  auto wordCheck = [](auto write, auto read, unsigned value) {
    return Check([&](unsigned v) { write(static_cast<std::uint16_t>(v)); }, [&] { return static_cast<unsigned>(read()); },
                 value, 0xFFFF);
  };
  // Each return code names the failing register, from 1 for core control to 17 for the break
  // banks; 4 and 15 are not used. Each register gets two values that complement each other under
  // its mask, such as 5 (101) and 2 (010) under 7.
  if (!byteCheck(kCoreControl, 5, 7) || !byteCheck(kCoreControl, 2, 7)) return 1;
  std::this_thread::sleep_for(SpindleTimings().settle);
  if (!byteCheck(kPcHigh, 0x55, 0xFF) || !byteCheck(kPcHigh, 0xAA, 0xFF)) return 2;
  if (!byteCheck(kStackPointer, 5, 0x1F) || !byteCheck(kStackPointer, 0x1A, 0x1F)) return 3;
  // The exec-instruction register is 16 bits wide and uses its own accessors, compared under the
  // full 0xFFFF mask.
  if (!wordCheck(Write_exec_inst, Read_exec_inst, 0x5555) || !wordCheck(Write_exec_inst, Read_exec_inst, 0xAAAA)) return 5;
  // Tests the stack area as 32 two-byte elements starting at kStackBase.
  if (_test(kSystemSpace, kStackBase, 32, 2) != 0) return 6;
  if (!byteCheck(kBreakControl, 0x55, 0xFF) || !byteCheck(kBreakControl, 0xAA, 0xFF)) return 7;
  if (!byteCheck(kBreakSelect, 5, 0x0F) || !byteCheck(kBreakSelect, 0x0A, 0x0F)) return 8;
  // Mask 0x37 leaves out bit 3, and 0x25 | 0x12 == 0x37, so the two values cover each kept bit
  // once.
  if (!byteCheck(kTraceMode, 0x25, 0x37) || !byteCheck(kTraceMode, 0x12, 0x37)) return 9;
  if (!byteCheck(kTraceTrigger, 0x55, 0xFF) || !byteCheck(kTraceTrigger, 0xAA, 0xFF)) return 10;
  if (!byteCheck(kTraceQualify, 0x55, 0xFF) || !byteCheck(kTraceQualify, 0xAA, 0xFF)) return 11;
  if (!byteCheck(kTraceQSetFlag, 0x15, 0x3F) || !byteCheck(kTraceQSetFlag, 0x2A, 0x3F)) return 12;
  if (!wordCheck(Write_trace_loop, Read_trace_loop, 0x5555) || !wordCheck(Write_trace_loop, Read_trace_loop, 0xAAAA)) return 13;
  if (!byteCheck(kTraceDepth, 5, 0x1F) || !byteCheck(kTraceDepth, 0x1A, 0x1F)) return 14;
  // Eight 10-byte banks: the six qualify banks from 2816 in steps of 16, then the two trace break
  // banks at 2608 and 2624.
  for (std::uint16_t a : {2816, 2832, 2848, 2864, 2880, 2896, 2608, 2624})
    if (_test(kSystemSpace, a, 10, 1) != 0) return 16;
  for (std::uint16_t a : {256, 272, 288, 304})
    if (_test(kSystemSpace, a, 10, 1) != 0) return 17;
  return 0;
}

// The flash chips.
int test_rom() {
  // Programs one word, stored as the bytes 0x56 and 0x34, at word address 1023.
  const std::uint8_t word[2] = {0x56, 0x34};
  ExportScope scope;
  return ProgramFlashWords(1023, 1, word);
}

std::uint8_t test_read_id(int lane) {
  ExportScope scope;
  return ReadFlashIdentification(lane);
}

int test_read(std::uint8_t* buffer) {
  ExportScope scope;
  // Copies program-space bytes 0 through 127 of lane 0 into the caller's buffer, which must hold
  // 128 bytes; the call always returns 1.
  for (std::uint16_t i = 0; i < 128; ++i) buffer[i] = ReadSpaceByte(kProgramSpace, i, 0);
  return 1;
}

int test_write() {
  ExportScope scope;
  RunProgramTestCycles();
  return 1;
}

int test_erase(int lane) {
  ExportScope scope;
  for (int attempt = 0; attempt < kEraseAttempts; ++attempt) {
    RunEraseCycles(lane);
    // The erase is accepted once bytes 0 and 1 of the lane both read 0xFF; after six failed rounds
    // the result is 0.
    if (ReadFlashByte(lane, 0) == 0xFF && ReadFlashByte(lane, 1) == 0xFF) return 1;
  }
  return 0;
}

}  // extern "C"
