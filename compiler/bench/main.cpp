// Usage: brisbc_bench [--lines N]... [--runs N] [--brisbc PATH]
// Compiles generated programs of 1000, 10000 and 100000 lines (or the given
// sizes) and prints the wall and processor time, lines per second and peak
// memory of each (the median run of --runs); where tcc is on the PATH, also
// its times and peak memory compiling brisbc's C, the ratios of tcc's wall
// time, processor time and wall time on one core (as `taskset -c 0`) to
// brisbc's, and the goal beside them: at least 1.5 times tcc's speed in no
// more memory than tcc.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "compile_run.h"
#include "program_generator.h"

namespace {

constexpr std::chrono::seconds kTimeout{300};

int Usage() {
  std::fputs("usage: brisbc_bench [--lines N]... [--runs N] [--brisbc PATH]\n", stderr);
  return 2;
}

// The tcc on the PATH, or nothing: it is measured for comparison only.
std::string FindTcc() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) continue;
    const std::string candidate = std::string(folder) + "/tcc";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// A compile counts only when it succeeded without an error line or a fatal stop.
std::string Failure(const brisbc_bench::CompileRun& run) {
  if (!run.started) return "brisbc could not be started";
  if (run.timedOut) return "killed after " + std::to_string(kTimeout.count()) + " s";
  if (run.exitCode != 0 || run.err.find("\nError ") != std::string::npos || !run.out.empty())
    return "exit " + std::to_string(run.exitCode) + "\n" + run.out + run.err;
  return "";
}

// The run of median wall time among `runs`.
brisbc_bench::CompileRun Median(std::vector<brisbc_bench::CompileRun> runs) {
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

// Generates, compiles and reports one size; false when a compile failed.
bool Measure(const std::string& brisbc, const std::string& tcc, int lines, int runs) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/brisbc-bench-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return false;
  }
  const std::string source = dir + "/bench.brb";
  std::ofstream(source, std::ios::binary) << brisbc_bench::GenerateProgram(lines);
  using brisbc_bench::Cores;
  std::vector<brisbc_bench::CompileRun> ours, theirs, oursOneCore, theirsOneCore;
  std::string failure;
  // tcc takes the C of brisbc's first compile. The compiles take turns, so
  // that a machine whose speed drifts (a virtual machine beside other work)
  // slows both alike.
  ours.push_back(brisbc_bench::RunCompile(brisbc, source, dir, kTimeout));
  failure = Failure(ours.back());
  std::error_code ec;
  const auto cBytes = std::filesystem::file_size(dir + "/bench.C", ec);
  // The C is compiled as C whatever its suffix; its calls into the run-time library stay undeclared here.
  const std::vector<std::string> tccArgs = {tcc, "-w", "-xc", "-c", dir + "/bench.C", "-o", dir + "/bench.o"};
  for (int i = 0; i < runs && failure.empty(); ++i) {
    if (i > 0) {
      ours.push_back(brisbc_bench::RunCompile(brisbc, source, dir, kTimeout));
      failure = Failure(ours.back());
    }
    if (tcc.empty() || !failure.empty()) continue;
    theirs.push_back(brisbc_bench::RunProgram(tccArgs, dir, kTimeout));
    oursOneCore.push_back(brisbc_bench::RunCompile(brisbc, source, dir, kTimeout, Cores::kFirstOnly));
    failure = Failure(oursOneCore.back());
    theirsOneCore.push_back(brisbc_bench::RunProgram(tccArgs, dir, kTimeout, Cores::kFirstOnly));
  }
  std::filesystem::remove_all(dir, ec);

  if (!failure.empty()) {
    std::fprintf(stderr, "%d lines: %s\n", lines, failure.c_str());
    return false;
  }
  const brisbc_bench::CompileRun run = Median(ours);
  std::printf("%9d %10.3f %8.3f %12.0f %10.1f %12llu", lines, run.seconds, run.cpuSeconds, lines / run.seconds,
              run.peakKiB / 1024.0, static_cast<unsigned long long>(cBytes));
  const auto failed = [](const brisbc_bench::CompileRun& r) { return !r.started || r.timedOut || r.exitCode != 0; };
  const bool tccFailed = std::any_of(theirs.begin(), theirs.end(), failed) ||
                         std::any_of(theirsOneCore.begin(), theirsOneCore.end(), failed);
  if (tcc.empty()) {
    std::printf("\n");
  } else if (tccFailed) {
    std::printf(" %10s %8s %10s  (tcc failed)\n", "-", "-", "-");
  } else {
    const brisbc_bench::CompileRun peer = Median(theirs);
    const double speed = peer.seconds / run.seconds;
    // Beside the wall time: the processor time, which counts helper threads too, and the wall time on one core.
    const double cpuSpeed = peer.cpuSeconds / run.cpuSeconds;
    const double oneCoreSpeed = Median(theirsOneCore).seconds / Median(oursOneCore).seconds;
    std::printf(" %10.3f %8.3f %10.1f %8.2fx %8.2fx %8.2fx %s %s\n", peer.seconds, peer.cpuSeconds,
                peer.peakKiB / 1024.0, speed, cpuSpeed, oneCoreSpeed, speed >= 1.5 ? "met" : "NOT",
                run.peakKiB <= peer.peakKiB ? "met" : "NOT");
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string brisbc = BRISBC_BENCH_DEFAULT;
  std::vector<int> sizes;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > 100000000) return Usage();
      sizes.push_back(static_cast<int>(n));
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--brisbc") == 0 && i + 1 < argc) {
      brisbc = argv[++i];
    } else {
      return Usage();
    }
  }
  if (sizes.empty()) sizes = {1000, 10000, 100000};

  const std::string tcc = FindTcc();
  std::printf("%9s %10s %8s %12s %10s %12s", "lines", "seconds", "cpu s", "lines/s", "peak MiB", "C bytes");
  if (tcc.empty()) std::printf("\n");
  else
    std::printf(" %10s %8s %10s %9s %9s %9s %s\n", "tcc s", "tcc cpu", "tcc MiB", "speed", "cpu", "1 core",
                "goals: >=1.5x tcc, <= tcc MiB");
  bool ok = true;
  for (int lines : sizes) ok = Measure(brisbc, tcc, lines, runs) && ok;
  return ok ? 0 : 1;
}
