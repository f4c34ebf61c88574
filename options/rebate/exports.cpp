// The export of the code-file recovery library. The chip configuration files
// sit beside the library.
#include "platform/paths.h"
#include "recover.h"
#include "session.h"

#ifdef REBATE_WITH_DIALOG
#include "qthost.h"
#include "texts.h"
#endif

extern "C" __attribute__((visibility("default"))) int Rebate32(const char* codPath, const char* optPath) {
  const options::ExportGuard guard;
  if (!guard.Held() || !codPath || !optPath) return 0;
  static const char anchor = 0;
#ifdef REBATE_WITH_DIALOG
  const optionsqt::QtHost host;
  const rebate::ClockQuestion ask = [&host]() -> std::optional<bool> {
    if (host.Usable()) return optionsqt::AskExternalClock();
    options::ShowMessage(host.Why() + ": the clock source (Set Freq) cannot be asked.");
    return std::nullopt;
  };
  return rebate::Recover(plat::LibraryFolder(&anchor), codPath, optPath, ask);
#else
  // Without the Qt programs the "Set Freq" choice stays at its first button, the internal clock.
  return rebate::Recover(plat::LibraryFolder(&anchor), codPath, optPath, nullptr);
#endif
}
