/*
 * Turns each frequency the register gets into tones: a new frequency reports the sounding one with
 * its rounded length and starts timing the next; silence is never reported.
 */
#include "buzzer.h"

#include <cmath>

namespace pinboard {

Buzzer::Buzzer(avr_t* avr, uint16_t lowAddress, std::function<double()> nowMs,
               std::function<void(uint16_t, uint32_t)> played)
    : nowMs_(std::move(nowMs)),
      played_(std::move(played)),
      register_(avr, lowAddress, [this](uint16_t frequency) { Set(frequency); }) {}

void Buzzer::Set(uint16_t frequency) {
  if (frequency == sounding_) return;
  const double now = nowMs_();
  if (sounding_ != 0) played_(sounding_, static_cast<uint32_t>(std::lround(now - since_)));
  sounding_ = frequency;
  since_ = now;
}

}  // namespace pinboard
