// The download progress callback: one per process, with the cookie's low 16 bits.
#include "library_state.h"
#include "spindle/exports.h"

extern "C" spindle::FrWriteCallback RegisterFrWrite(std::uint16_t cookie, spindle::FrWriteCallback callback) {
  spindle::ProcessState& process = spindle::Process();
  process.progress = callback;
  process.progressCookie = cookie;
  return callback;
}

extern "C" int UnregisterFrWrite() {
  spindle::ProcessState& process = spindle::Process();
  process.progress = nullptr;
  process.progressCookie = 0;
  return 0;
}
