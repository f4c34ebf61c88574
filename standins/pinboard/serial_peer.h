// A device on a serial line of a board port, at its baud rate (8 data bits
// from the lowest, no parity, one stop bit): a rate of its own, or the rate
// the program's statement names, taken when a frame starts. It reads each
// frame the chip sends by sampling every bit in its middle, counted from the
// start bit's falling edge, and reports the byte (or a frame whose stop bit
// is low).
// It sends its bytes one frame at a time, each once the chip is listening,
// by a clock of its own 2% slow and 2% fast in turn:
// when the chip has read the port three times without writing it, and, with
// a `listening` test, while that test holds (the chip listens on its pin).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <simavr/sim_avr.h>

#include "board_port.h"

namespace pinboard {

class SerialPeer {
 public:
  // `rate` gives the rate when a frame starts (0: none, the frame is not read);
  // `report` gets each byte read, or -1 for a frame without its stop bit.
  SerialPeer(avr_t* avr, BoardPort& port, int holder, int pin, std::function<unsigned()> rate,
             std::vector<uint8_t> toSend, std::function<void(int pin, int byte)> report,
             std::function<bool()> listening = {});

  // It will not move its line: it neither sends nor has a byte to send while
  // the chip listens.
  const BoardPort& port() const { return port_; }
  bool Idle() const { return !sending_ && (sent_ >= toSend_.size() || (listening_ && !listening_())); }

 private:
  bool Level() const { return (port_.levels() >> pin_) & 1; }
  avr_cycle_count_t SampleAt(int bit) const;
  int SendingBit(int last);
  void Written(uint8_t before);
  void Reading();
  static avr_cycle_count_t Sample(avr_t* avr, avr_cycle_count_t when, void* self);

  avr_t* avr_;
  BoardPort& port_;
  int holder_, pin_;
  std::function<unsigned()> rate_;
  double cyclesPerBit_ = 0;
  std::vector<uint8_t> toSend_;
  std::size_t sent_ = 0;
  std::function<void(int, int)> report_;
  std::function<bool()> listening_;
  // receiving
  bool receiving_ = false;
  avr_cycle_count_t start_ = 0;
  int bit_ = 0;
  unsigned byte_ = 0;
  // sending
  bool sending_ = false;
  avr_cycle_count_t sendStart_ = 0;
  int quietReads_ = 0;
};

}  // namespace pinboard
