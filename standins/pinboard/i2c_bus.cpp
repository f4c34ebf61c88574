/*
 * Decodes the bus on each chip write to the port: Written compares clock and data levels before
 * and after it, finds starts, stops and clock edges, and takes bits on a rising clock. On a
 * falling clock it moves the state on, driving the addressed device's bits or acknowledges through
 * its holder. Log tokens and write bytes gather until a stop.
 */
#include "i2c_bus.h"

namespace pinboard {

bool I2CDevice::Answers(uint8_t byte) const {
  // The read flag is masked off: bytes 0xA0 and 0xA1 both match address 0xA0.
  const int at = byte & 0xFE;
  if (!anyAddress) return address == at;
  // An any-address device takes every write, and reads only at `readAt` once the first read has
  // set it.
  return !(byte & 1) || readAt < 0 || readAt == at;
}

void I2CDevice::Addressed(uint8_t byte) {
  if (anyAddress && (byte & 1) && readAt < 0) readAt = byte & 0xFE;
}

uint8_t I2CDevice::Give() {
  if (eeprom) return memory[pointer++];
  return answered < answers.size() ? answers[answered++] : 0xFF;
}

void I2CDevice::Take(uint8_t byte, bool first) {
  if (!eeprom) return;
  if (first)
    pointer = byte;
  else
    memory[pointer++] = byte;
}

I2CBus::I2CBus(BoardPort& port, int holder, int dataPin, std::function<void(const std::string&)> log,
               std::function<void(const std::vector<uint8_t>&)> write, std::function<void(uint8_t)> conflict,
               std::function<void(uint8_t)> unanswered)
    : port_(port),
      holder_(holder),
      data_(static_cast<uint8_t>(1u << dataPin)),
      clock_(static_cast<uint8_t>(2u << dataPin)),
      log_(std::move(log)),
      write_(std::move(write)),
      conflict_(std::move(conflict)),
      unanswered_(std::move(unanswered)) {
  port_.OnWrite([this](uint8_t before) { Written(before); });
}

void I2CBus::Hold(bool low) {
  // data_ has exactly one bit set; this finds its pin number.
  for (int pin = 0; pin < 8; ++pin)
    if (data_ == (1u << pin)) port_.Hold(holder_, pin, low);
}

void I2CBus::GiveBit() {
  // Highest bit first: byte 0xA5 at bits_ 1 gives (0xA5 >> 6) & 1 = 0, so the line is held low.
  sentOne_ = (byte_ >> (7 - bits_)) & 1;
  Hold(!sentOne_);
}

void I2CBus::GiveNext() {
  state_ = kGive;
  byte_ = addressed_->Give();
  GiveBit();
}

// A write transaction ends at a stop or at the next start.
void I2CBus::End() {
  // Read transactions, whose address byte has bit 0 set, are not passed to `write_`.
  if (!written_.empty() && !(written_[0] & 1)) write_(written_);
  written_.clear();
}

void I2CBus::Token(const std::string& t) { transaction_ += (transaction_.empty() ? "" : " ") + t; }

void I2CBus::Flush() {
  if (!transaction_.empty()) log_(transaction_);
  transaction_.clear();
}

void I2CBus::Written(uint8_t before) {
  const uint8_t now = port_.levels();
  const bool sclWas = before & clock_, sdaWas = before & data_;
  const bool scl = now & clock_, sda = now & data_;
  // Start: data falls while the clock stays high; a repeated start closes the open write first.
  if (scl && sclWas && sdaWas && !sda) {
    End();
    Token("S");
    state_ = kAddress;
    bits_ = 0;
    shift_ = 0;
    Hold(false);
    return;
  }
  if (scl && sclWas && !sdaWas && sda) {
    Token("P");
    End();
    Flush();
    state_ = kIdle;
    Hold(false);
    return;
  }
  if (scl && !sclWas) {
    if (state_ == kAddress || state_ == kTake || state_ == kListen) {
      // The acknowledge's rise, at bits_ 8, is counted but not shifted in.
      if (bits_ < 8) shift_ = static_cast<uint8_t>(shift_ << 1 | sda);
      ++bits_;
    } else if (state_ == kGive) {
      ++bits_;
      if (sentOne_ && !sda && !conflicted_) {
        Token("!");
        conflicted_ = true;
        conflict_(address_);
      }
    } else if (state_ == kMasterAck) {
      masterAck_ = !sda;
    }
    return;
  }
  if (scl || !sclWas) return;
  // The clock fell: the device moves on.
  if (state_ == kAddress && bits_ == 8) {
    addressed_ = nullptr;
    for (I2CDevice& d : devices_)
      if (d.Answers(shift_)) addressed_ = &d;
    if (addressed_) addressed_->Addressed(shift_);
    else if (shift_ & 1) unanswered_(shift_);
    written_.assign(1, shift_);
    Token("@" + std::to_string(shift_) + (addressed_ ? "+" : "-"));
    reading_ = shift_ & 1;
    // Unanswered, a read goes idle, but a write goes to kListen so its bytes are still logged and
    // reported.
    state_ = addressed_ ? kAck : reading_ ? kIdle : kListen;
    address_ = shift_;
    conflicted_ = false;
    // Unanswered, the acknowledge's clock comes first.
    bits_ = addressed_ ? 0 : -1;
    shift_ = 0;
    first_ = true;
    Hold(addressed_ != nullptr);
  } else if (state_ == kListen && bits_ == 9) {
    // Nine marks a byte's acknowledge rise; counted from -1, the first byte's count also spans the
    // address's acknowledge.
    Token("w" + std::to_string(shift_) + "-");
    written_.push_back(shift_);
    bits_ = 0;
    shift_ = 0;
  } else if (state_ == kTake && bits_ == 8) {
    Token("w" + std::to_string(shift_) + "+");
    written_.push_back(shift_);
    addressed_->Take(shift_, first_);
    first_ = false;
    state_ = kAck;
    Hold(true);
  } else if (state_ == kAck) {
    // The acknowledge is over: the line is let go, and a read puts its first bit out before the
    // next rise.
    Hold(false);
    bits_ = 0;
    shift_ = 0;
    if (reading_)
      GiveNext();
    else
      state_ = kTake;
  } else if (state_ == kGive) {
    if (bits_ == 8) {
      Hold(false);
      state_ = kMasterAck;
    } else {
      GiveBit();
    }
  } else if (state_ == kMasterAck) {
    Token("r" + std::to_string(byte_) + (masterAck_ ? "+" : "-"));
    bits_ = 0;
    if (masterAck_)
      GiveNext();
    else
      state_ = kIdle;
  }
}

}  // namespace pinboard
