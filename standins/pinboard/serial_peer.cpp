#include "serial_peer.h"

#include <simavr/sim_cycle_timers.h>

namespace pinboard {

namespace {
constexpr int kQuietReads = 3;
constexpr int kFrameBits = 10;
}  // namespace

SerialPeer::SerialPeer(avr_t* avr, BoardPort& port, int holder, int pin, unsigned rate, std::vector<uint8_t> toSend,
                       std::function<void(const std::string&)> log)
    : avr_(avr),
      port_(port),
      holder_(holder),
      pin_(pin),
      cyclesPerBit_(static_cast<double>(avr->frequency) / rate),
      toSend_(std::move(toSend)),
      log_(std::move(log)) {
  port_.OnWrite([this](uint8_t before) { Written(before); });
  port_.OnRead([this] { Reading(); });
}

avr_cycle_count_t SerialPeer::SampleAt(int bit) const {
  return start_ + static_cast<avr_cycle_count_t>((bit + 0.5) * cyclesPerBit_ + 0.5);
}

void SerialPeer::Written(uint8_t before) {
  quietReads_ = 0;
  if (receiving_ || sending_ || !((before >> pin_) & 1) || Level()) return;
  receiving_ = true;
  start_ = avr_->cycle;
  bit_ = 0;
  byte_ = 0;
  avr_cycle_timer_register(avr_, SampleAt(0) - avr_->cycle, &SerialPeer::Sample, this);
}

avr_cycle_count_t SerialPeer::Sample(avr_t*, avr_cycle_count_t, void* self) {
  auto* peer = static_cast<SerialPeer*>(self);
  const bool level = peer->Level();
  const std::string head = "serial " + std::to_string(peer->pin_) + ": ";
  if (peer->bit_ == 0 && level) {
    peer->log_(head + "a start bit shorter than half a bit");
    peer->receiving_ = false;
    return 0;
  }
  if (peer->bit_ >= 1 && peer->bit_ <= 8) peer->byte_ |= static_cast<unsigned>(level) << (peer->bit_ - 1);
  if (peer->bit_ == kFrameBits - 1) {
    peer->log_(head + (level ? std::to_string(peer->byte_) : "a frame without its stop bit"));
    peer->receiving_ = false;
    return 0;
  }
  return peer->SampleAt(++peer->bit_);
}

void SerialPeer::Reading() {
  if (!sending_) {
    if (receiving_ || sent_ >= toSend_.size() || ++quietReads_ < kQuietReads) return;
    sending_ = true;
    sendStart_ = avr_->cycle;
  }
  const int bit = static_cast<int>((avr_->cycle - sendStart_) / cyclesPerBit_);
  if (bit >= kFrameBits) {
    sending_ = false;
    quietReads_ = 0;
    ++sent_;
    port_.Hold(holder_, pin_, false);
    return;
  }
  const bool high = bit == 0 ? false : bit == kFrameBits - 1 ? true : (toSend_[sent_] >> (bit - 1)) & 1;
  port_.Hold(holder_, pin_, !high);
}

}  // namespace pinboard
