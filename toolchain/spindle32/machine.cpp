// The slots every machine shares: built from the abstract slots only.
#include "spindle/machine.h"

namespace spindle {
namespace {

// Counts of break, trace break and trace qualify registers; indices outside them fail with 0
// before any access.
constexpr int kBreakCount = 4;
constexpr int kTraceBreakCount = 2;
constexpr int kTraceQualifyCount = 6;
constexpr std::uint8_t kTraceModeHighMask = 0x30;
constexpr std::uint8_t kTraceModeLowMask = 0x07;

// Replaces the `width` bits at `shift` of `value` with `field`.
constexpr unsigned WithField(unsigned value, int shift, int width, unsigned field) {
  // WithField(0x0F, 2, 2, 1) builds the mask 0x0C and returns 0x07; field bits wider than width
  // are dropped.
  const unsigned mask = ((1u << width) - 1) << shift;
  return (value & ~mask) | ((field << shift) & mask);
}

constexpr int FieldOf(unsigned value, int shift, int width) {
  return static_cast<int>((value >> shift) & ((1u << width) - 1));
}

}  // namespace

// Connected only when the core type reads 0x80 and the trace type reads 0xA0.
int Machine::Is_connected() { return Read_core_type() == 0x80 && Read_trace_type() == 0xA0 ? 1 : 0; }

int Machine::Access_break_register(int breakNumber, int* enable, int* mode, std::uint8_t* tenBytes,
                                   int direction) {
  // A nonzero direction writes from *enable, *mode and tenBytes; zero fills them from the
  // hardware.
  return direction != 0 ? Set_break_register(breakNumber, *enable, *mode, tenBytes)
                        : Get_break_register(breakNumber, enable, mode, tenBytes);
}

int Machine::Access_trace_break_register(int index, int* mode, std::uint8_t* tenBytes, int direction) {
  return direction != 0 ? Set_trace_break_register(index, *mode, tenBytes)
                        : Get_trace_break_register(index, mode, tenBytes);
}

int Machine::Access_trace_qualify_register(int index, int* enable, int* mode, std::uint8_t* tenBytes,
                                           int direction) {
  return direction != 0 ? Set_trace_qualify_register(index, *enable, *mode, tenBytes)
                        : Get_trace_qualify_register(index, enable, mode, tenBytes);
}

int Machine::Access_trace_mode_high(int* value, int direction) {
  return direction != 0 ? Set_trace_mode_high(*value) : Get_trace_mode_high(value);
}

int Machine::Access_trace_mode_low(int* value, int direction) {
  return direction != 0 ? Set_trace_mode_low(*value) : Get_trace_mode_low(value);
}

// Out-of-range register numbers fail: their bit fields do not exist.
int Machine::Get_break_register(int breakNumber, int* enable, int* mode, std::uint8_t* tenBytes) {
  if (breakNumber < 0 || breakNumber >= kBreakCount) return 0;
  // Break n's mode is bits 2n and 2n + 1 of the break control byte and its enable is bit n of the
  // select byte, so break 3 uses bits 6 and 7; the result is that of the register read.
  const int result = Read_break_register(breakNumber, tenBytes);
  *mode = FieldOf(Read_brc(), 2 * breakNumber, 2);
  *enable = FieldOf(Read_brs(), breakNumber, 1);
  return result;
}

int Machine::Get_trace_break_register(int index, int* mode, std::uint8_t* tenBytes) {
  if (index < 0 || index >= kTraceBreakCount) return 0;
  const int result = Read_trace_break_register(index, tenBytes);
  *mode = FieldOf(Read_trace_control(), 2 * index, 2);
  return result;
}

int Machine::Set_trace_break_register(int index, int mode, const std::uint8_t* tenBytes) {
  if (index < 0 || index >= kTraceBreakCount) return 0;
  // The control field is written before the register, and only the register write decides the
  // result.
  Write_trace_control(static_cast<std::uint16_t>(WithField(Read_trace_control(), 2 * index, 2, mode)));
  return Write_trace_break_register(index, tenBytes);
}

int Machine::Get_trace_qualify_register(int index, int* enable, int* mode, std::uint8_t* tenBytes) {
  if (index < 0 || index >= kTraceQualifyCount) return 0;
  // Qualify modes start at bit 4 of trace control, after the two trace break fields, so index 5
  // uses bits 14 and 15; the enable is bit index of the set flag.
  const int result = Read_trace_qualify_register(index, tenBytes);
  *mode = FieldOf(Read_trace_control(), 4 + 2 * index, 2);
  *enable = FieldOf(Read_trace_q_set_flag(), index, 1);
  return result;
}

int Machine::Set_trace_qualify_register(int index, int enable, int mode, const std::uint8_t* tenBytes) {
  if (index < 0 || index >= kTraceQualifyCount) return 0;
  Write_trace_q_set_flag(static_cast<std::uint8_t>(WithField(Read_trace_q_set_flag(), index, 1, enable != 0)));
  Write_trace_control(static_cast<std::uint16_t>(WithField(Read_trace_control(), 4 + 2 * index, 2, mode)));
  return Write_trace_qualify_register(index, tenBytes);
}

int Machine::Get_trace_mode_high(int* value) {
  *value = FieldOf(Read_trace_mode(), 4, 2);
  return 1;
}

int Machine::Set_trace_mode_high(int value) {
  // Replaces bits 4 and 5 with value & 3, so mode 0x07 with value 2 gives 0x27.
  const unsigned mode = (Read_trace_mode() & ~kTraceModeHighMask) | ((value & 3u) << 4);
  return Write_trace_mode(static_cast<std::uint8_t>(mode));
}

int Machine::Get_trace_mode_low(int* value) {
  *value = FieldOf(Read_trace_mode(), 0, 3);
  return 1;
}

int Machine::Set_trace_mode_low(int value) {
  // Replaces bits 0 to 2 with value & 7 and keeps bits 4 and 5.
  const unsigned mode = (Read_trace_mode() & ~kTraceModeLowMask) | (value & 7u);
  return Write_trace_mode(static_cast<std::uint8_t>(mode));
}

std::uint16_t Machine::Read_rsc_option_word() {
  std::uint8_t bytes[9] = {};
  Read_rsc_option(9, bytes);
  // The word is bytes 7 (low) and 8 (high) of the first nine option bytes.
  return static_cast<std::uint16_t>(bytes[8] * 256 + bytes[7]);
}

int Machine::Read_rsc_option_field() {
  std::uint8_t bytes[10] = {};
  Read_rsc_option(10, bytes);
  // The low nibble of byte 9 plus one, so the result runs from 1 to 16.
  return (bytes[9] & 0x0F) + 1;
}

int Machine::Write_rsc_option_field(int value) {
  std::uint8_t bytes[10] = {};
  Read_rsc_option(10, bytes);
  // Keeps the top three bits of byte 9 and stores value - 1 in the low five, so value 16 stores
  // 15; all ten bytes are written back.
  bytes[9] = static_cast<std::uint8_t>((bytes[9] & 0xE0) | ((value - 1) & 0x1F));
  return Write_rsc_option(10, bytes);
}

}  // namespace spindle
