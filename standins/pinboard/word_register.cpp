/*
 * Registers four I/O callbacks on two neighbouring addresses. All of them share value_ and latch_,
 * and set_ hears only completed writes.
 */
#include "word_register.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

namespace pinboard {

WordRegister::WordRegister(avr_t* avr, uint16_t lowAddress, std::function<void(uint16_t)> set)
    : set_(std::move(set)) {
  avr_register_io_write(avr, lowAddress, &WordRegister::WriteLow, this);
  avr_register_io_write(avr, static_cast<uint16_t>(lowAddress + 1), &WordRegister::WriteHigh, this);
  avr_register_io_read(avr, lowAddress, &WordRegister::ReadLow, this);
  avr_register_io_read(avr, static_cast<uint16_t>(lowAddress + 1), &WordRegister::ReadHigh, this);
}

void WordRegister::WriteLow(avr_t*, uint16_t, uint8_t v, void* self) {
  auto* r = static_cast<WordRegister*>(self);
  // Writing 0x12 to the high byte, then 0x34 to the low byte, sets 0x1234 and calls set_ once.
  r->value_ = static_cast<uint16_t>(r->latch_ << 8 | v);
  r->set_(r->value_);
}

// The latch is not cleared after use, so further low-byte writes reuse the same high byte.
void WordRegister::WriteHigh(avr_t*, uint16_t, uint8_t v, void* self) { static_cast<WordRegister*>(self)->latch_ = v; }

uint8_t WordRegister::ReadLow(avr_t*, uint16_t, void* self) {
  return static_cast<uint8_t>(static_cast<WordRegister*>(self)->value_);
}

uint8_t WordRegister::ReadHigh(avr_t*, uint16_t, void* self) {
  return static_cast<uint8_t>(static_cast<WordRegister*>(self)->value_ >> 8);
}

}  // namespace pinboard
