/*
 * Hooks the terminal's two registers into the chip's I/O reads and writes, each callback reaching
 * the same Terminal through `self`. stateRead_ records whether the last access was a state read.
 */
#include "terminal.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

namespace pinboard {

namespace {
constexpr uint8_t kTakes = 1, kGives = 2;
}

Terminal::Terminal(avr_t* avr, uint16_t byteAddress, uint16_t stateAddress, std::vector<uint8_t> input,
                   std::function<void(uint8_t)> took, std::function<void()> idle)
    : input_(std::move(input)), took_(std::move(took)), idle_(std::move(idle)) {
  avr_register_io_read(avr, stateAddress, &Terminal::State, this);
  avr_register_io_read(avr, byteAddress, &Terminal::Give, this);
  avr_register_io_write(avr, byteAddress, &Terminal::Take, this);
}

uint8_t Terminal::State(avr_t*, uint16_t, void* self) {
  auto* t = static_cast<Terminal*>(self);
  const bool gives = t->given_ < t->input_.size();
  // Idle fires only on a second state read in a row; the first one only sets stateRead_.
  if (t->stateRead_ && !gives && t->idle_) t->idle_();
  t->stateRead_ = true;
  return static_cast<uint8_t>(kTakes | (gives ? kGives : 0));
}

uint8_t Terminal::Give(avr_t*, uint16_t, void* self) {
  auto* t = static_cast<Terminal*>(self);
  t->stateRead_ = false;
  // A read past the input gives 0 and does not advance given_.
  return t->given_ < t->input_.size() ? t->input_[t->given_++] : 0;
}

void Terminal::Take(avr_t*, uint16_t, uint8_t value, void* self) {
  auto* t = static_cast<Terminal*>(self);
  t->stateRead_ = false;
  t->took_(value);
}

}  // namespace pinboard
