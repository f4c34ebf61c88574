#include "board_clock.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

namespace pinboard {

void BoardClock::Place(uint16_t address) {
  avr_register_io_write(avr_, address, &BoardClock::Take, this);
  avr_register_io_read(avr_, address, &BoardClock::Give, this);
}

uint32_t BoardClock::NowMs() const { return static_cast<uint32_t>(avr_->cycle / (avr_->frequency / 1000)); }

void BoardClock::PassIdleTime() { PassTo(NowMs() + 1); }

void BoardClock::PassTo(uint64_t ms) {
  avr_cycle_count_t to = ms * (avr_->frequency / 1000);
  if (const avr_cycle_timer_slot_t* next = avr_->cycle_timers.timer; next && next->when <= to) to = next->when - 1;
  if (to <= avr_->cycle) return;
  passedFrom_ = avr_->cycle;
  passedTo_ = avr_->cycle = to;
  // The core runs on between timers without looking at them: it looks again now.
  avr_->run_cycle_count = 0;
}

void BoardClock::TakeBackIdleTime() {
  // A read, a change of a bit and the write take a few cycles.
  constexpr avr_cycle_count_t kAtOnce = 8;
  if (passedTo_ == 0 || avr_->cycle - passedTo_ > kAtOnce) return;
  avr_->cycle -= passedTo_ - passedFrom_;
  avr_->run_cycle_count = 0;
  passedTo_ = 0;
}

void BoardClock::Take(avr_t*, uint16_t, uint8_t value, void* self) {
  auto* c = static_cast<BoardClock*>(self);
  if (value == 1) {
    // The tick after the time the chip read last: the clock may have gone on
    // since.
    c->PassTo(static_cast<uint64_t>(c->taken_) + 1);
    return;
  }
  c->taken_ = c->NowMs();
  c->given_ = 0;
}

uint8_t BoardClock::Give(avr_t*, uint16_t, void* self) {
  auto* c = static_cast<BoardClock*>(self);
  if (c->given_ >= 4) return 0;
  return static_cast<uint8_t>(c->taken_ >> (8 * c->given_++));
}

}  // namespace pinboard
