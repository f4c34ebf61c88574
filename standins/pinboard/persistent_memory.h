// The board's persistent memory of 256 bytes, reached through two registers:
// the address (a 16-bit register, word_register.h) and the data (a read gives
// the byte at the address, a write stores it there). Its bytes start as the
// program's ROM data, which the download wrote, and live in the pin board: a
// reset of the chip leaves them. Each byte written is reported; an access at
// an address past 255 is refused and reported: nothing is stored, a read
// gives 0.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "word_register.h"

struct avr_t;

namespace pinboard {

class PersistentMemory {
 public:
  static constexpr std::size_t kBytes = 256;
  // `wrote` gets each byte stored and its address; `refused` each address
  // past the memory, and whether a write (else a read) asked for it.
  PersistentMemory(avr_t* avr, uint16_t addressLow, uint16_t dataAddress, const std::vector<uint8_t>& initial,
                   std::function<void(uint8_t address, uint8_t value)> wrote,
                   std::function<void(uint16_t address, bool write)> refused);

 private:
  static void Write(avr_t*, uint16_t, uint8_t v, void* self);
  static uint8_t Read(avr_t*, uint16_t, void* self);
  bool Inside(bool write) const;

  std::array<uint8_t, kBytes> bytes_{};
  std::function<void(uint8_t, uint8_t)> wrote_;
  std::function<void(uint16_t, bool)> refused_;
  WordRegister address_;
};

}  // namespace pinboard
