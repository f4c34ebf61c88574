// The IDE's terminal on the board's debug channel: two registers, the
// channel's byte and its state. A read of the state gives bit 0 when the
// terminal takes a byte (always) and bit 1 when a byte it sent waits; a read
// of the byte register takes that byte, a write hands the terminal a byte.
// What it sends is its inputs as the board receives them (each one's byte
// count, then its bytes); each byte it takes is reported. A read of the state
// again, without the byte register between, once it has nothing left to
// send, is a chip polling a line nothing will move (`idle`).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct avr_t;

namespace pinboard {

class Terminal {
 public:
  Terminal(avr_t* avr, uint16_t byteAddress, uint16_t stateAddress, std::vector<uint8_t> input,
           std::function<void(uint8_t)> took, std::function<void()> idle = {});

 private:
  static uint8_t State(avr_t*, uint16_t, void* self);
  static uint8_t Give(avr_t*, uint16_t, void* self);
  static void Take(avr_t*, uint16_t, uint8_t value, void* self);

  std::vector<uint8_t> input_;
  std::size_t given_ = 0;
  std::function<void(uint8_t)> took_;
  std::function<void()> idle_;
  bool stateRead_ = false;  // the last register the chip reached was the state
};

}  // namespace pinboard
