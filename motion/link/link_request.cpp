/*
 * Builds the items of a link request and chooses the timeout a request may take by its command
 * number.
 */
#include "link/link_request.h"

#include "link/link_timings.h"

namespace motion {

LinkItem RequestHeader(std::uint8_t argument, std::uint8_t module, std::uint8_t command, std::uint8_t extra) {
  LinkItem item;
  item.data[0] = argument;
  item.data[1] = module;
  item.data[2] = command;
  item.data[3] = extra;
  item.count = 4;
  return item;
}

LinkItem ZeroItem(int count) {
  LinkItem item;
  // The count is clamped to 0..16: a count of 20 gives 16 zero bytes, and -3 gives none.
  item.count = count < 0 ? 0 : count > kLinkItemBytes ? kLinkItemBytes : count;
  return item;
}

milliseconds RequestTimeout(const RobotLinkTimings& timings, int command) {
  switch (command) {
    case 3: return timings.moveAllTimeout;
    case 4: return timings.playTimeout;
    case 5: return timings.storeTimeout;
    default: return timings.moveTimeout;
  }
}

}  // namespace motion
