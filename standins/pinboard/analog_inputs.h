// The board's analog inputs behind one converter with three registers: the
// control (bit 7 busy, bits 0 to 6 the input) and the result's high and low
// bytes. A write of the control with bit 7 set starts a conversion of its
// input; bit 7 reads set until the conversion ends, a conversion time later,
// when the result takes the input's next value: its values in turn, the last
// one repeating (an input without values reads 0). An input the board does
// not have converts to 0 and is reported. A write while a conversion runs
// changes nothing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <simavr/sim_avr.h>

namespace pinboard {

class AnalogInputs {
 public:
  static constexpr int kInputs = 4;
  // `converted` gets each conversion's input and value, `refused` the
  // number of an input past the board's.
  AnalogInputs(avr_t* avr, uint16_t controlAddress, uint16_t highAddress, uint16_t lowAddress,
               std::function<void(int input, uint16_t value)> converted, std::function<void(int input)> refused);
  void SetValues(int input, std::vector<uint16_t> values) { inputs_.at(input).values = std::move(values); }

 private:
  struct Input {
    std::vector<uint16_t> values;
    std::size_t next = 0;
  };
  static void Control(avr_t*, uint16_t, uint8_t v, void* self);
  static uint8_t ReadControl(avr_t*, uint16_t, void* self);
  static uint8_t ReadHigh(avr_t*, uint16_t, void* self);
  static uint8_t ReadLow(avr_t*, uint16_t, void* self);
  static avr_cycle_count_t Converted(avr_t*, avr_cycle_count_t, void* self);

  std::function<void(int, uint16_t)> converted_;
  std::function<void(int)> refused_;
  std::array<Input, kInputs> inputs_;
  uint8_t control_ = 0;
  uint16_t result_ = 0;
};

}  // namespace pinboard
