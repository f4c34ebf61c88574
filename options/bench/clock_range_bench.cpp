// The timing program of a save whose SysFreq range lies where no clock
// setting reaches (run by hand; not a test).
//   clock_range_bench <chip text> [runs]
// Prints, for each range, the milliseconds one save of the chip's defaults takes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "clock_support.h"
#include "session.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: clock_range_bench <chip text> [runs]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const std::string body = std::filesystem::path(argv[1]).stem().string();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string folder = std::filesystem::temp_directory_path() / ("clockbench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const struct {
    std::uint32_t minimum, maximum;
  } ranges[] = {{2100000, 2140000}, {25000000, 30000000}, {30000000, 2000000000}, {32000, 3000000}};
  for (const auto& r : ranges) {
    // The default 4 MHz lies outside the range: every save moves it in.
    const std::string plain = options::test::WithClockRange(text, r.minimum, r.maximum, false);
    options::test::PackChip(folder + "/", body, plain);
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
      std::filesystem::remove(folder + "/bench.OPT");
      const auto start = std::chrono::steady_clock::now();
      if (!options::SaveOptionFile(folder + "/", body, folder + "/bench.OPT", 0)) return 1;
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count());
    }
    std::printf("range %s..%s: save %.1f ms (best of %d)\n", options::test::KHz(r.minimum).c_str(),
                options::test::KHz(r.maximum).c_str(), best, runs);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
