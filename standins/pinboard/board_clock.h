// The board's one clock: the simulated chip's cycles, which time the chip's
// routines and every device alike. A chip that polls a line no device will
// move passes its time as a sleeping chip does: at once, up to the clock's
// next millisecond, never past the next moment a device or the chip itself
// has timed. The devices time what they do in the clock's whole
// milliseconds, as a board's millisecond tick counts them. With a register,
// the chip reads the clock in milliseconds: a write of 0 takes the time, and
// four reads give it, low byte first; a write of 1 is the chip waiting for
// the tick after the time it read last, whose time passes as a poll's does.
#pragma once
#include <cstdint>

struct avr_t;

namespace pinboard {

class BoardClock {
 public:
  explicit BoardClock(avr_t* avr) : avr_(avr) {}
  // The register where the chip reads the clock.
  void Place(uint16_t address);
  // The clock's milliseconds.
  uint32_t NowMs() const;
  // The chip polls a line that nothing will move until the next millisecond.
  void PassIdleTime();
  // The chip writes the line it read at once after (a read that changes
  // one bit of it): the read was no poll, and the time it let pass is taken
  // back.
  void TakeBackIdleTime();

 private:
  // Passes idle time up to millisecond `ms`.
  void PassTo(uint64_t ms);
  static void Take(avr_t*, uint16_t, uint8_t, void* self);
  static uint8_t Give(avr_t*, uint16_t, void* self);

  avr_t* avr_;
  uint64_t passedFrom_ = 0, passedTo_ = 0;  // the last time passed idle
  uint32_t taken_ = 0;
  int given_ = 4;  // the bytes of the time taken that were read
};

}  // namespace pinboard
