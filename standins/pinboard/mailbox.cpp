/*
 * Exposes a byte queue to the chip through simulator I/O callbacks: reads of the count and data
 * registers inspect and drain it, and a write of the count register calls the end listener.
 */
#include "mailbox.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

namespace pinboard {

Mailbox::Mailbox(avr_t* avr, uint16_t countAddress, uint16_t dataAddress) {
  avr_register_io_read(avr, countAddress, &Mailbox::Count, this);
  avr_register_io_read(avr, dataAddress, &Mailbox::Data, this);
  avr_register_io_write(avr, countAddress, &Mailbox::Ends, this);
}

void Mailbox::Ends(avr_t*, uint16_t, uint8_t, void* self) {
  auto* m = static_cast<Mailbox*>(self);
  if (m->end_) m->end_();
}

uint8_t Mailbox::Count(avr_t*, uint16_t, void* self) {
  const auto n = static_cast<Mailbox*>(self)->waiting_.size();
  // 300 waiting bytes read as 255 until fewer than 256 remain.
  return static_cast<uint8_t>(n > 255 ? 255 : n);
}

uint8_t Mailbox::Data(avr_t*, uint16_t, void* self) {
  auto& w = static_cast<Mailbox*>(self)->waiting_;
  if (w.empty()) return 0;
  const uint8_t b = w.front();
  w.pop_front();
  return b;
}

}  // namespace pinboard
