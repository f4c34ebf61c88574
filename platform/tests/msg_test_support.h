// Shared pieces of the message-layer tests.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace msgtest {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kWait = 15s;  // bound on every wait; never reached when all is well

// Points XDG_RUNTIME_DIR at a fresh folder for one test, so tests that run
// at the same time never see each other's windows.
class PrivateRuntimeDir {
 public:
  PrivateRuntimeDir();
  ~PrivateRuntimeDir();
  const std::string& Path() const { return scratch_.Path(); }  // ends in '/'

  std::string EndpointFolder() const { return scratch_ / "brisvane"; }

 private:
  plat::testing::ScratchFolder scratch_;
  std::optional<std::string> saved_;
};

// Pumps this thread's windows until `done` or the time is up; `done` must
// turn true in a handler, since it is looked at after each dispatch.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait);

struct Captured {
  int status = -1;  // -1: did not end in time (then it was killed)
  std::string out;
};
// Runs a program with its standard output captured.
Captured RunCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = kWait);

}  // namespace msgtest
