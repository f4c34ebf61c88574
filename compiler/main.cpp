#include <malloc.h>

#include "compiler_run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // The compile's helper threads allocate little: sharing one arena keeps
  // the pages of an arena per thread out of the peak memory.
  mallopt(M_ARENA_MAX, 1);
  return brisbc::RunCompiler(plat::CommandText(argc, argv), brisbc::Teardown::kLeaveToProcessEnd);
}
