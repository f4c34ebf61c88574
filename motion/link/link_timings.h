// Every wait and count of the robot link in one place, so that tests can
// shorten them: the transport's pauses, the request time-outs by command,
// the reply wait, the release wait and the worker's countdown.
#pragma once
#include <chrono>

#include "usb/target_link.h"

namespace motion {

using std::chrono::milliseconds;

struct RobotLinkTimings {
  usb::LinkTimings transport;              // 5 ms after each read, 100 ms after a reset
  milliseconds resetPause{100};            // after the connect's and the worker's resets
  milliseconds moveTimeout{5000};          // commands 0, 1, 2 and the short ones (6, 8 to 11)
  milliseconds moveAllTimeout{10000};      // command 3
  milliseconds playTimeout{10000};         // command 4
  milliseconds storeTimeout{15000};        // command 5
  milliseconds replyWait{10000};           // how long a reply is awaited
  milliseconds releaseWait{500};           // for the worker to stop when the IDE asks
  milliseconds ideReleaseWait{10000};      // for the IDE to answer our release request
  milliseconds replyPumpSlice{10};         // window messages are handled this often while a reply is awaited
  int countdown = 8192;                    // unproductive steps a request tolerates
  int recordReports = 8192;                // reports one record may take
};

// The time-out of a request of `command`.
milliseconds RequestTimeout(const RobotLinkTimings& timings, int command);

}  // namespace motion
