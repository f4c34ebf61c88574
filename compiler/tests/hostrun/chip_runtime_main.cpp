// hostrun_chip_runtime <archive>: the build step that makes the run-time for
// the simulated chip once per build, for every host run of the tests.
#include <cstdio>

#include "host_run.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostrun_chip_runtime <archive>\n");
    return 2;
  }
  const std::string failure = hostrun::BuildChipRuntime(argv[1]);
  if (failure.empty()) return 0;
  std::fprintf(stderr, "%s", failure.c_str());
  return 1;
}
