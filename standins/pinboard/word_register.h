// A 16-bit register of a device at two data addresses of the simulated chip,
// its low byte first, written as the chip's own 16-bit registers are: a
// write of the high byte waits in a latch, and the write of the low byte
// sets the whole value from the two (the chip's compiler writes a volatile
// 16-bit value high byte first). A value written low byte first is set with
// the latch's old high byte, as on the chip. A read gives the value's byte.
#pragma once
#include <cstdint>
#include <functional>

struct avr_t;

namespace pinboard {

class WordRegister {
 public:
  // `set` gets each value the chip sets.
  WordRegister(avr_t* avr, uint16_t lowAddress, std::function<void(uint16_t)> set);
  uint16_t value() const { return value_; }
  // The board's reset: the register reads 0 again.
  void Reset() { value_ = latch_ = 0; }

 private:
  static void WriteLow(avr_t*, uint16_t, uint8_t v, void* self);
  static void WriteHigh(avr_t*, uint16_t, uint8_t v, void* self);
  static uint8_t ReadLow(avr_t*, uint16_t, void* self);
  static uint8_t ReadHigh(avr_t*, uint16_t, void* self);

  std::function<void(uint16_t)> set_;
  uint16_t value_ = 0;
  uint8_t latch_ = 0;
};

}  // namespace pinboard
