/*
 * Keeps 256 bytes behind a data register, with the byte chosen by a word address register. Every
 * access first passes through Inside, which reports addresses past the end.
 */
#include "persistent_memory.h"

#include <algorithm>

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

namespace pinboard {

PersistentMemory::PersistentMemory(avr_t* avr, uint16_t addressLow, uint16_t dataAddress,
                                   const std::vector<uint8_t>& initial,
                                   std::function<void(uint8_t, uint8_t)> wrote,
                                   std::function<void(uint16_t, bool)> refused)
    : wrote_(std::move(wrote)), refused_(std::move(refused)), address_(avr, addressLow, [](uint16_t) {}) {
  // A longer initial image is cut to 256 bytes, and a shorter one leaves the remaining bytes at
  // zero.
  std::copy_n(initial.begin(), std::min(initial.size(), kBytes), bytes_.begin());
  avr_register_io_write(avr, dataAddress, &PersistentMemory::Write, this);
  avr_register_io_read(avr, dataAddress, &PersistentMemory::Read, this);
}

bool PersistentMemory::Inside(bool write) const {
  if (address_.value() < kBytes) return true;
  refused_(address_.value(), write);
  return false;
}

void PersistentMemory::Write(avr_t*, uint16_t, uint8_t v, void* self) {
  auto* m = static_cast<PersistentMemory*>(self);
  if (!m->Inside(true)) return;
  // Inside has already held the address below 256, so the byte cast keeps its value.
  const auto at = static_cast<uint8_t>(m->address_.value());
  m->bytes_[at] = v;
  m->wrote_(at, v);
}

uint8_t PersistentMemory::Read(avr_t*, uint16_t, void* self) {
  auto* m = static_cast<PersistentMemory*>(self);
  // An address that is refused reads as 0.
  return m->Inside(false) ? m->bytes_[m->address_.value()] : 0;
}

}  // namespace pinboard
