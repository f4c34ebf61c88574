// The execution mode: "Emulation" makes the machine our CEmulator; any other
// name is a simulated body served by the simulator library beside us.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "emulator.h"
#include "library_state.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/text.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

constexpr const char* kEmulationMode = "Emulation";
// The window that wants to hear of every change of the execution mode.
constexpr const char* kModeWatcherClass = "RLMCLASS";
constexpr std::uint32_t kModeChangedWord = 2000;
// A watcher that does not answer must not hold up the loader for good.
constexpr std::chrono::milliseconds kNotifyTimeout{5000};

bool IsEmulation(std::string_view name) { return plat::EqualsNoCase(name, kEmulationMode); }

void NotifyModeWatcher(const std::string& simulatorPath) {
  const plat::msg::Handle watcher = plat::msg::FindWindow(kModeWatcherClass, "");
  if (watcher == 0) return;
  if (simulatorPath.empty()) {
    plat::msg::SendCopyData(watcher, 0, kModeChangedWord, nullptr, 0, kNotifyTimeout);
  } else {
    plat::msg::SendCopyData(watcher, 0, kModeChangedWord, simulatorPath.c_str(), simulatorPath.size() + 1,
                            kNotifyTimeout);
  }
}

void FreeSimulator(ProcessState& process) {
  if (process.simulatorLibrary == nullptr) return;
  ::dlclose(process.simulatorLibrary);
  process.simulatorLibrary = nullptr;
}

// Only our own emulator object is ever deleted here: a simulator's machine
// belongs to its library. The process's own record decides, not the shared
// name, which another process may have changed meanwhile.
void DeleteEmulator(ProcessState& process, bool announce) {
  if (process.machine == nullptr || !process.machineIsEmulator) return;
  if (announce) std::fputs("SPINDLE: delete CEmulator\n", stderr);
  delete process.machine;
  process.machine = nullptr;
  process.machineIsEmulator = false;
}

}  // namespace
}  // namespace spindle

using namespace spindle;

extern "C" Machine* SetExecMode(const char* modeName) {
  if (modeName == nullptr) return nullptr;
  ProcessState& process = Process();
  FreeSimulator(process);
  DeleteEmulator(process, false);
  const std::string name(modeName);
  Shared().SetModeName(name);
  process.machine = nullptr;
  process.machineIsEmulator = false;

  if (IsEmulation(name)) {
    process.machine = new CEmulator;
    process.machineIsEmulator = true;
    plat::ini::WriteString(process.iniPath, "Sim", "Body", "");
    NotifyModeWatcher({});
    return process.machine;
  }

  plat::ini::WriteString(process.iniPath, "Sim", "Body", name.substr(0, kModeNameSize - 1));
  const std::string simulatorPath = process.folder + kSimulatorLibrary;
  process.simulatorLibrary = ::dlopen(simulatorPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (process.simulatorLibrary == nullptr) return nullptr;
  const auto getMachine = reinterpret_cast<GetMachineFunction>(::dlsym(process.simulatorLibrary, "GetMachine"));
  if (getMachine == nullptr) return nullptr;
  process.machine = getMachine();
  NotifyModeWatcher(simulatorPath);
  return process.machine;
}

// The caller reads a copy of this thread's own, so a change by another process
// never tears the text under it.
extern "C" const char* GetExecMode() {
  thread_local char copy[kModeNameSize];
  const std::string name = Shared().ModeName();
  name.copy(copy, kModeNameSize - 1);
  copy[std::min(name.size(), kModeNameSize - 1)] = '\0';
  return copy;
}

extern "C" Machine* GetMachine() { return Process().machine; }

extern "C" int CloseSpindle() {
  ProcessState& process = Process();
  DeleteEmulator(process, true);
  process.machine = nullptr;
  if (process.simulatorLibrary == nullptr) return 0;
  std::fputs("SPINDLE: free simulator lib\n", stderr);
  const int result = ::dlclose(process.simulatorLibrary) == 0 ? 1 : 0;
  process.simulatorLibrary = nullptr;
  return result;
}
