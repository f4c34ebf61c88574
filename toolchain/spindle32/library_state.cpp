/*
 * Keeps this process's library paths, computed once through dladdr from the file that holds this
 * code. It also keeps one SharedState, owned through gShared and attached by the first Shared()
 * call. DetachShared deletes it so that the next Shared() attaches anew, which RelocateLibrary
 * relies on after changing the paths.
 */
#include "library_state.h"
#include "timings.h"

#include <dlfcn.h>

#include <memory>

namespace spindle {
namespace {

// A plain pointer: the library's own unload routine detaches it, and no
// static destructor may run before or after that one.
SharedState* gShared = nullptr;

void SetPaths(ProcessState& state, const std::string& libraryPath) {
  state.libraryPath = libraryPath;
  const auto slash = state.libraryPath.rfind('/');
  // For /opt/x/libs.so the folder is /opt/x/ and the INI file /opt/x/libs.ini; in a.b/lib the dot
  // comes before the slash, so the INI file is a.b/lib.ini.
  state.folder = slash == std::string::npos ? std::string("./") : state.libraryPath.substr(0, slash + 1);
  const auto dot = state.libraryPath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  state.iniPath = (hasExtension ? state.libraryPath.substr(0, dot) : state.libraryPath) + ".ini";
}

ProcessState MakeProcessState() {
  ProcessState state;
  Dl_info info{};
  const bool found = ::dladdr(reinterpret_cast<const void*>(&MakeProcessState), &info) != 0 && info.dli_fname;
  SetPaths(state, found ? info.dli_fname : "");
  return state;
}

}  // namespace

Timings& SpindleTimings() {
  static Timings timings;
  return timings;
}

ProcessState& Process() {
  static ProcessState state = MakeProcessState();
  return state;
}

SharedState& Shared() {
  if (gShared == nullptr) gShared = SharedState::Attach(Process().libraryPath).release();
  return *gShared;
}

void RelocateLibrary(const std::string& libraryPath) {
  SetPaths(Process(), libraryPath);
  DetachShared();
}

void DetachShared() {
  delete gShared;
  gShared = nullptr;
}

}  // namespace spindle
