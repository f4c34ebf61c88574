// A port of the board as the simulated chip reaches it at one data address:
// eight open-drain lines. A 0 in the latch the chip writes pulls a line low,
// a 1 lets it go high unless a device holds it low; a read gives the lines'
// levels. The latch starts with every line let go.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct avr_t;

namespace pinboard {

class BoardPort {
 public:
  BoardPort(avr_t* avr, uint16_t address);

  uint8_t latch() const { return latch_; }
  // The chip read the port before, and has not written it since.
  bool polled() const { return readsSinceWrite_ > 0; }
  // The lines' levels now: the latch and every device's hold.
  uint8_t levels() const;
  // A device holds line `pin` low (`low`) or lets it go.
  void Hold(int holder, int pin, bool low);
  // Called after each value the chip writes, with the levels before it.
  void OnWrite(std::function<void(uint8_t before)> listener) { writeListeners_.push_back(std::move(listener)); }
  // Called after each value the chip writes before every other listener.
  void OnWriteFirst(std::function<void(uint8_t before)> listener) {
    writeListeners_.insert(writeListeners_.begin(), std::move(listener));
  }
  // Called before each read by the chip.
  void OnRead(std::function<void()> listener) { readListeners_.push_back(std::move(listener)); }

 private:
  static void Written(avr_t* avr, uint16_t address, uint8_t value, void* self);
  static uint8_t Read(avr_t* avr, uint16_t address, void* self);

  uint8_t latch_ = 0xFF;
  int readsSinceWrite_ = 0;
  std::vector<uint8_t> holds_;  // per holder, a bit per line held low
  std::vector<std::function<void(uint8_t)>> writeListeners_;
  std::vector<std::function<void()>> readListeners_;
};

}  // namespace pinboard
