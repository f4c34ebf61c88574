#include "serial_peer.h"

#include <simavr/sim_cycle_timers.h>

namespace pinboard {

namespace {
constexpr int kQuietReads = 3;
constexpr int kFrameBits = 10;
// A peer's clock is never the chip's: its frames come 2% slow and 2% fast in
// turn, so a receiver that reads a bit near either of its edges reads the
// neighbouring bit, as it would on a board; one that reads each bit in its
// middle keeps every frame.
constexpr double kSlowAndFast[2] = {1.02, 0.98};
}  // namespace

SerialPeer::SerialPeer(avr_t* avr, BoardPort& port, int holder, int pin, std::function<unsigned()> rate,
                       std::vector<uint8_t> toSend, std::function<void(int, int)> report,
                       std::function<bool()> listening)
    : avr_(avr),
      port_(port),
      holder_(holder),
      pin_(pin),
      rate_(std::move(rate)),
      toSend_(std::move(toSend)),
      report_(std::move(report)),
      listening_(std::move(listening)) {
  port_.OnWrite([this](uint8_t before) { Written(before); });
  port_.OnRead([this] { Reading(); });
}

avr_cycle_count_t SerialPeer::SampleAt(int bit) const {
  return start_ + static_cast<avr_cycle_count_t>((bit + 0.5) * cyclesPerBit_ + 0.5);
}

// Ends the frame being sent once it has reached bit `last` (the stop bit
// leaves the line idle: the chip may start a frame of its own in it); the
// frame's bit now.
int SerialPeer::SendingBit(int last) {
  const int bit = static_cast<int>((avr_->cycle - sendStart_) / cyclesPerBit_);
  if (sending_ && bit >= last) {
    sending_ = false;
    quietReads_ = 0;
    ++sent_;
    port_.Hold(holder_, pin_, false);
  }
  return bit;
}

void SerialPeer::Written(uint8_t before) {
  if (sending_) SendingBit(kFrameBits - 1);
  quietReads_ = 0;
  if (receiving_ || sending_ || !((before >> pin_) & 1) || Level()) return;
  const unsigned rate = rate_();
  if (rate == 0) return;
  cyclesPerBit_ = static_cast<double>(avr_->frequency) / rate;
  receiving_ = true;
  start_ = avr_->cycle;
  bit_ = 0;
  byte_ = 0;
  avr_cycle_timer_register(avr_, SampleAt(0) - avr_->cycle, &SerialPeer::Sample, this);
}

avr_cycle_count_t SerialPeer::Sample(avr_t*, avr_cycle_count_t, void* self) {
  auto* peer = static_cast<SerialPeer*>(self);
  const bool level = peer->Level();
  if (peer->bit_ == 0 && level) {  // a glitch, not a start bit
    peer->receiving_ = false;
    return 0;
  }
  if (peer->bit_ >= 1 && peer->bit_ <= 8) peer->byte_ |= static_cast<unsigned>(level) << (peer->bit_ - 1);
  if (peer->bit_ == kFrameBits - 1) {
    peer->report_(peer->pin_, level ? static_cast<int>(peer->byte_) : -1);
    peer->receiving_ = false;
    return 0;
  }
  return peer->SampleAt(++peer->bit_);
}

void SerialPeer::Reading() {
  if (!sending_) {
    if (receiving_ || sent_ >= toSend_.size() || (listening_ && !listening_()) || ++quietReads_ < kQuietReads)
      return;
    const unsigned rate = rate_();
    if (rate == 0) return;
    cyclesPerBit_ = static_cast<double>(avr_->frequency) / rate * kSlowAndFast[sent_ % 2];
    sending_ = true;
    sendStart_ = avr_->cycle;
  }
  const int bit = SendingBit(kFrameBits);
  if (!sending_) return;
  const bool high = bit == 0 ? false : bit == kFrameBits - 1 ? true : (toSend_[sent_] >> (bit - 1)) & 1;
  port_.Hold(holder_, pin_, !high);
}

}  // namespace pinboard
