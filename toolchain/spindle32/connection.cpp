// The emulator port of the last connect, shared by every process.
#include "library_state.h"
#include "spindle/exports.h"

extern "C" int getport() { return spindle::Shared().Port(); }

extern "C" int xconnect(int port) {
  spindle::Shared().SetPort(port);
  return isconnect();
}
