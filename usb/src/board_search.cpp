/*
 * Turns BRIS_BOARD into the set of transports a search may try: "sim" or "usb" narrow it, any
 * other value or none keeps all three, and Within intersects two such sets.
 */
#include <cstdlib>
#include <string_view>

#include "usb/packet_device.h"

namespace usb {

BoardSearch BoardSearch::FromEnvironment() {
  const char* value = std::getenv("BRIS_BOARD");
  const std::string_view v = value ? value : "";
  if (v == "sim") return {false, false, true};
  if (v == "usb") return {true, true, false};
  return {};
}

BoardSearch BoardSearch::Within(const BoardSearch& allowed) const {
  return {wt65f4 && allowed.wt65f4, hid && allowed.hid, sim && allowed.sim};
}

}  // namespace usb
