// The board's buzzer: a tone generator whose frequency (in Hz, 0 off) is a
// 16-bit register (word_register.h). It times each tone on the board's clock
// and reports it when it stops: at a new frequency, when turned off, or at the
// run's end. Setting the frequency that sounds goes on with the same tone.
#pragma once
#include <cstdint>
#include <functional>

#include "word_register.h"

struct avr_t;

namespace pinboard {

class Buzzer {
 public:
  // `nowMs` reads the board's clock in milliseconds; `played` gets each tone,
  // its frequency and how long it sounded (to the nearest millisecond).
  Buzzer(avr_t* avr, uint16_t lowAddress, std::function<double()> nowMs,
         std::function<void(uint16_t frequency, uint32_t ms)> played);
  // The run ends: the tone that still sounds stops.
  void End() { Set(0); }
  // The board is reset: the tone stops, and the frequency register reads 0.
  void Reset() {
    End();
    register_.Reset();
  }

 private:
  void Set(uint16_t frequency);

  std::function<double()> nowMs_;
  std::function<void(uint16_t, uint32_t)> played_;
  uint16_t sounding_ = 0;
  double since_ = 0;
  WordRegister register_;
};

}  // namespace pinboard
