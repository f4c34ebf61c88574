// The export of the code-file recovery library. The chip configuration files
// sit beside the library.
#include "platform/paths.h"
#include "recover.h"
#include "session.h"

extern "C" __attribute__((visibility("default"))) int Rebate32(const char* codPath, const char* optPath) {
  const options::ExportGuard guard;
  if (!guard.Held() || !codPath || !optPath) return 0;
  static const char anchor = 0;
  // Without a dialog the "Set Freq" choice stays at its first button, the internal clock.
  return rebate::Recover(plat::LibraryFolder(&anchor), codPath, optPath, nullptr);
}
