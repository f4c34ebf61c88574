/*
 * Stores the chip's latch and each holder's held-low bits, and combines them only when asked, in
 * levels(); write and read listeners let devices follow each access.
 */
#include "board_port.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

namespace pinboard {

BoardPort::BoardPort(avr_t* avr, uint16_t address) {
  avr_register_io_write(avr, address, &BoardPort::Written, this);
  avr_register_io_read(avr, address, &BoardPort::Read, this);
}

uint8_t BoardPort::levels() const {
  uint8_t l = latch_;
  // Latch 0xFF with holds 0x01 and 0x04 reads 0xFA.
  for (uint8_t h : holds_) l = static_cast<uint8_t>(l & ~h);
  return l;
}

void BoardPort::Hold(int holder, int pin, bool low) {
  if (holder >= static_cast<int>(holds_.size())) holds_.resize(holder + 1);
  const uint8_t bit = static_cast<uint8_t>(1u << pin);
  holds_[holder] = static_cast<uint8_t>(low ? holds_[holder] | bit : holds_[holder] & ~bit);
}

void BoardPort::Written(avr_t*, uint16_t, uint8_t value, void* self) {
  auto* port = static_cast<BoardPort*>(self);
  // The levels are taken before the latch changes, so listeners can compare them with levels() to
  // find edges.
  const uint8_t before = port->levels();
  port->latch_ = value;
  port->readsSinceWrite_ = 0;
  for (auto& l : port->writeListeners_) l(before);
}

uint8_t BoardPort::Read(avr_t*, uint16_t, void* self) {
  auto* port = static_cast<BoardPort*>(self);
  for (auto& l : port->readListeners_) l();
  ++port->readsSinceWrite_;
  return port->levels();
}

}  // namespace pinboard
