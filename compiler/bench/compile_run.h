// One brisbc run on a source file, timed, with the peak memory of that run.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace brisbc_bench {

struct CompileRun {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;           // a signal gives 128 + n
  double seconds = 0;          // wall time from start to reaping
  double cpuSeconds = 0;       // the child's own user and system time: steadier on a busy machine
  long peakKiB = 0;            // the child's own peak resident size after its exec
  std::string out;             // standard output: fatal scanner stops
  std::string err;             // standard error: the compile trace and its error lines
};

// How a run may use the machine's cores: all of them, or the first alone (as
// `taskset -c 0`, or the first of the cores the bench was given), where
// helper threads cannot run beside the main one.
enum class Cores { kAll, kFirstOnly };

// Runs the program args[0] (a path) with its arguments, TMP set to `scratch`
// where its output streams are kept too; the run is killed after `timeout`.
// The program runs traced, to read its peak memory just before it ends.
CompileRun RunProgram(const std::vector<std::string>& args, const std::string& scratch, std::chrono::seconds timeout,
                      Cores cores = Cores::kAll);

// Runs `brisbc` on `sourcePath` with TMP set to `scratch`, where its output
// streams are kept too; the run is killed after `timeout`.
CompileRun RunCompile(const std::string& brisbc, const std::string& sourcePath, const std::string& scratch,
                      std::chrono::seconds timeout, Cores cores = Cores::kAll);

}  // namespace brisbc_bench
