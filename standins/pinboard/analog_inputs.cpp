/*
 * Simulates the converter through simulator I/O callbacks, each given the AnalogInputs as `self`.
 * A control write with bit 7 set registers a cycle timer; when it fires, Converted sets the result
 * from the input's values, clears bit 7 and reports. The result registers only read what the last
 * conversion left, so reading them before it ends gives the previous value.
 */
#include "analog_inputs.h"

#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_io.h>

namespace pinboard {

namespace {
constexpr uint8_t kBusy = 0x80;
constexpr uint8_t kInputBits = 0x7F;
// 13 clocks of the converter at an eighth of a megahertz on the 16 MHz chip.
constexpr avr_cycle_count_t kConversionCycles = 13 * 128;
}  // namespace

AnalogInputs::AnalogInputs(avr_t* avr, uint16_t controlAddress, uint16_t highAddress, uint16_t lowAddress,
                           std::function<void(int, uint16_t)> converted, std::function<void(int)> refused)
    : converted_(std::move(converted)), refused_(std::move(refused)) {
  avr_register_io_write(avr, controlAddress, &AnalogInputs::Control, this);
  avr_register_io_read(avr, controlAddress, &AnalogInputs::ReadControl, this);
  avr_register_io_read(avr, highAddress, &AnalogInputs::ReadHigh, this);
  avr_register_io_read(avr, lowAddress, &AnalogInputs::ReadLow, this);
}

void AnalogInputs::Control(avr_t* avr, uint16_t, uint8_t v, void* self) {
  auto* a = static_cast<AnalogInputs*>(self);
  // A write during a conversion is dropped whole, so one start never registers a second timer or
  // switches the input midway.
  if (a->control_ & kBusy) return;
  a->control_ = v;
  // A write with bit 7 clear only stores the input bits; no conversion starts.
  if (v & kBusy) avr_cycle_timer_register(avr, kConversionCycles, &AnalogInputs::Converted, a);
}

avr_cycle_count_t AnalogInputs::Converted(avr_t*, avr_cycle_count_t, void* self) {
  auto* a = static_cast<AnalogInputs*>(self);
  const int input = a->control_ & kInputBits;
  if (input >= kInputs) {
    a->result_ = 0;
    a->control_ = static_cast<uint8_t>(a->control_ & ~kBusy);
    a->refused_(input);
    return 0;
  }
  Input& in = a->inputs_[input];
  a->result_ = in.values.empty() ? 0 : in.values[in.next];
  // The index stops at the last value: values {10, 20} give 10, then 20, then 20 for every later
  // conversion.
  if (in.next + 1 < in.values.size()) ++in.next;
  a->control_ = static_cast<uint8_t>(a->control_ & ~kBusy);
  a->converted_(input, a->result_);
  return 0;
}

uint8_t AnalogInputs::ReadControl(avr_t*, uint16_t, void* self) { return static_cast<AnalogInputs*>(self)->control_; }

uint8_t AnalogInputs::ReadHigh(avr_t*, uint16_t, void* self) {
  return static_cast<uint8_t>(static_cast<AnalogInputs*>(self)->result_ >> 8);
}

uint8_t AnalogInputs::ReadLow(avr_t*, uint16_t, void* self) {
  return static_cast<uint8_t>(static_cast<AnalogInputs*>(self)->result_);
}

}  // namespace pinboard
