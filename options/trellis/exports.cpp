// The exports of the option dialog's library. The chip configuration files
// sit beside the library.
#include "exports.h"

#include "platform/paths.h"
#include "session.h"

#ifdef TRELLIS_WITH_DIALOG
#include "micfig.h"
#include "texts.h"

// Both strings are required: a missing one returns the configuration-open error code before any
// display is tried. The chip configuration is looked up in the folder holding this library, found
// from this function's own address.
extern "C" int MicFig(void* /*reserved*/, const char* body, const char* optionPath, int socketFilter) {
  if (!body || !optionPath) return options::kErrOpenCfg;
  return trellis::RunMicFig(plat::LibraryFolder(reinterpret_cast<const void*>(&MicFig)), body, optionPath,
                            socketFilter, nullptr);
}
#endif

extern "C" void SaveOption(const char* body, const char* optionPath, int socketFilter) {
  if (!body || !optionPath) return;
  // The guard is held for the whole save, and without it the call returns quietly; callers can
  // only tell from the file whether anything was written.
  const options::ExportGuard guard;
  if (!guard.Held()) return;
  options::SaveOptionFile(plat::LibraryFolder(reinterpret_cast<const void*>(&SaveOption)), body, optionPath,
                          socketFilter);
}
