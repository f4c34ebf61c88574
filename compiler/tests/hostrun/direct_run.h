// A program started straight from the test process, with its environment,
// folder, output files, resource limits and time limit set between fork and
// exec: no shell, env, timeout or prlimit before it, each of which would wait
// for a core of its own on a busy machine.
#pragma once
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace hostrun {

struct DirectRun {
  std::string program;
  std::vector<std::string> arguments;    // after the program's own name
  std::vector<std::string> environment;  // "NAME=value", over the inherited environment
  std::string folder;                    // the working folder
  std::string output;                    // standard output goes to this file
  std::string errors;                    // standard error: this file, or with the output when the same
  std::vector<std::pair<int, rlim_t>> limits;  // resource and its soft and hard limit
  std::chrono::seconds timeLimit{20};
};

struct DirectEnd {
  enum class How { kExited, kSignalled, kPastTimeLimit, kNotStarted };
  How how = How::kNotStarted;
  int value = 0;  // the exit code, or the signal that ended it
  // What ended it, for a test's message: "exit 3", "no end within 20 s", ...
  std::string Told(const DirectRun& run) const;
};

// Runs `run` to its end, in a session of its own; past its time limit the
// program is killed with all of its session and the end says so.
DirectEnd RunDirect(const DirectRun& run);

}  // namespace hostrun
