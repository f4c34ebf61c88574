// An I2C bus on two lines of a board port (the data line and the clock on
// the pin after it) and the devices on it. A device finds a start and a stop
// by the data line falling and rising while the clock is high, takes a bit
// when the clock rises, answers an address of its own and each byte written
// to it with an acknowledge (holding the data line low over the ninth clock),
// and sends a byte's bits from the highest, each put on the line while the
// clock is low, going on while the master acknowledges. An address no device
// has is not answered; a read there is reported. Each transaction is logged
// at its stop: "S" start, "P" stop, "@a+" an address byte acknowledged ("-"
// none), "wb+" a byte written, "rb+" a byte read and the master's acknowledge
// ("-" none).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board_port.h"

namespace pinboard {

// A device's side of the transfers it is addressed in.
struct I2CDevice {
  uint8_t address = 0;  // its address byte with the read flag clear
  // A stand-in for what a program reads on a pin: it takes writes at every
  // address, and is read at one, the first address the program reads.
  bool anyAddress = false;
  int readAt = -1;  // that address, once read
  // An EEPROM of 256 bytes, erased (255) at first: the first byte written
  // sets its address, the bytes after it are stored from there, a read gives
  // the bytes from there.
  bool eeprom = false;
  std::vector<uint8_t> memory = std::vector<uint8_t>(256, 0xFF);
  uint8_t pointer = 0;
  // Any other device: what it sends, one byte after the other.
  std::vector<uint8_t> answers;
  std::size_t answered = 0;

  // Whether it answers the address byte `byte` (the read flag in bit 0).
  bool Answers(uint8_t byte) const;
  // It is addressed by `byte`.
  void Addressed(uint8_t byte);
  uint8_t Give();
  void Take(uint8_t byte, bool first);
};

class I2CBus {
 public:
  // `log` gets each transaction's words at its stop; `write` each write
  // transaction's bytes (the address byte first), `conflict` the address of a
  // device that saw the data line low where it sent a 1, `unanswered` the
  // address byte of a read no device answered.
  I2CBus(BoardPort& port, int holder, int dataPin, std::function<void(const std::string&)> log,
         std::function<void(const std::vector<uint8_t>&)> write, std::function<void(uint8_t)> conflict,
         std::function<void(uint8_t)> unanswered);
  void Add(I2CDevice device) { devices_.push_back(std::move(device)); }
  // The transaction not yet stopped, logged as it stands.
  void Flush();

 private:
  // kListen: a write no device answered, whose bytes the bus still carries.
  enum State { kIdle, kAddress, kTake, kAck, kGive, kMasterAck, kListen };
  void Written(uint8_t before);
  void Hold(bool low);
  void GiveBit();
  void GiveNext();  // the addressed device's next byte, its highest bit on the line
  void Token(const std::string& t);
  void End();

  BoardPort& port_;
  int holder_;
  uint8_t data_, clock_;
  std::function<void(const std::string&)> log_;
  std::function<void(const std::vector<uint8_t>&)> write_;
  std::function<void(uint8_t)> conflict_;
  std::function<void(uint8_t)> unanswered_;
  std::vector<uint8_t> written_;  // the open write transaction's bytes
  std::vector<I2CDevice> devices_;
  I2CDevice* addressed_ = nullptr;
  State state_ = kIdle;
  int bits_ = 0;  // bits clocked of the byte (-1: the acknowledge's clock is next)
  uint8_t shift_ = 0, byte_ = 0;
  bool reading_ = false, masterAck_ = false, first_ = false, sentOne_ = false, conflicted_ = false;
  uint8_t address_ = 0;  // the transaction's address byte
  std::string transaction_;
};

}  // namespace pinboard
