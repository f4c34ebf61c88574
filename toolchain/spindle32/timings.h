// The waits of the emulator's protocol, in one place so that tests can
// shorten them.
#pragma once
#include <chrono>

namespace spindle {

struct Timings {
  std::chrono::milliseconds settle{100};           // after the test set-up and the core control check
  std::chrono::milliseconds longCommand{100};      // before the adaptor closes behind a long command
  std::chrono::milliseconds plainFlashPause{15};   // after each plain flash piece on the driver
  std::chrono::milliseconds eraseWait{3000};       // for a flash lane to read erased
};

Timings& SpindleTimings();

}  // namespace spindle
