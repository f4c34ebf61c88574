// What the devices saw, handed to the program's test rig on the chip (the
// host layer) through two registers: a read of the count register gives the
// number of bytes waiting (at most 255), a read of the data register the next
// one (0 when none waits). A write of the count register says the run ends:
// the devices report what they still hold. Each report is a kind letter and
// its bytes (a 16-bit or 32-bit number low byte first):
//   'S' pin byte               a byte a serial peer read
//   'E' pin                    a frame a serial peer read without its stop bit
//   'I' tag n(4) address bytes.. an I2C write transaction, stop to stop, n bytes
//   'F' tag address            an I2C device saw the data line low where it sent a 1
//   'N' tag address            an I2C read that no device answered at its address
//   'D' byte                   a byte the terminal took from the debug channel
//   'M' id n words m bytes     a module's command: n bytes of its words as the
//                              record gives them, then m bytes it carried
//   'P' id byte                a character a display received
//   'B' id x y                 a display's bitmap begins at x, y
//   'R' id byte                a row of a display's bitmap
//   'U' n bytes                a module bus frame its module could not take
//   'T' frequency(2) ms(4)     a tone the buzzer played, and how long
//   'W' address value          a byte written to the persistent memory
//   'X' write address(2)       an access past the persistent memory, refused
//                              (write 1, a read 0)
//   'A' input                  a conversion of an analog input the board lacks
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct avr_t;

namespace pinboard {

class Mailbox {
 public:
  Mailbox(avr_t* avr, uint16_t countAddress, uint16_t dataAddress);
  void Post(const std::vector<uint8_t>& report) { waiting_.insert(waiting_.end(), report.begin(), report.end()); }
  // Called when the chip says the run ends.
  void OnEnd(std::function<void()> listener) { end_ = std::move(listener); }

 private:
  static uint8_t Count(avr_t*, uint16_t, void* self);
  static uint8_t Data(avr_t*, uint16_t, void* self);
  static void Ends(avr_t*, uint16_t, uint8_t, void* self);
  std::deque<uint8_t> waiting_;
  std::function<void()> end_;
};

}  // namespace pinboard
