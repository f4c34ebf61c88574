// Usage: brisbc_bench [--lines N]... [--brisbc PATH]
// Compiles generated programs of 1000, 10000 and 100000 lines (or the given
// sizes) and prints the wall and processor time, lines per second and peak
// memory of each; where tcc is on the PATH, also its times and peak memory
// compiling brisbc's C.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "compile_run.h"
#include "program_generator.h"

namespace {

constexpr std::chrono::seconds kTimeout{300};

int Usage() {
  std::fputs("usage: brisbc_bench [--lines N]... [--brisbc PATH]\n", stderr);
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

// Generates, compiles and reports one size; false when the compile failed.
bool Measure(const std::string& brisbc, const std::string& tcc, int lines) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/brisbc-bench-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return false;
  }
  const std::string source = dir + "/bench.brb";
  std::ofstream(source, std::ios::binary) << brisbc_bench::GenerateProgram(lines);
  const brisbc_bench::CompileRun run = brisbc_bench::RunCompile(brisbc, source, dir, kTimeout);
  std::error_code ec;
  const auto cBytes = std::filesystem::file_size(dir + "/bench.C", ec);
  const std::string failure = Failure(run);
  // The C is compiled as C whatever its suffix; its calls into the run-time library stay undeclared here.
  brisbc_bench::CompileRun cRun;
  if (failure.empty() && !tcc.empty())
    cRun = brisbc_bench::RunProgram({tcc, "-w", "-xc", "-c", dir + "/bench.C", "-o", dir + "/bench.o"}, dir, kTimeout);
  std::filesystem::remove_all(dir, ec);

  if (!failure.empty()) {
    std::fprintf(stderr, "%d lines: %s\n", lines, failure.c_str());
    return false;
  }
  std::printf("%9d %10.3f %8.3f %12.0f %10.1f %12llu", lines, run.seconds, run.cpuSeconds, lines / run.seconds,
              run.peakKiB / 1024.0, static_cast<unsigned long long>(cBytes));
  if (tcc.empty()) {
    std::printf("\n");
  } else if (!cRun.started || cRun.timedOut || cRun.exitCode != 0) {
    std::printf(" %10s %8s %10s  (tcc failed: exit %d)\n", "-", "-", "-", cRun.exitCode);
  } else {
    std::printf(" %10.3f %8.3f %10.1f\n", cRun.seconds, cRun.cpuSeconds, cRun.peakKiB / 1024.0);
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string brisbc = BRISBC_BENCH_DEFAULT;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > 100000000) return Usage();
      sizes.push_back(static_cast<int>(n));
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
  else std::printf(" %10s %8s %10s\n", "tcc s", "tcc cpu", "tcc MiB");
  bool ok = true;
  for (int lines : sizes) ok = Measure(brisbc, tcc, lines) && ok;
  return ok ? 0 : 1;
}
