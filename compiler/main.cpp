#include <malloc.h>

#include "compiler_run.h"
#include "platform/replaced_files_at_end.h"

int main(int argc, char** argv) {
  // The compile's helper threads allocate little: sharing one arena keeps
  // the pages of an arena per thread out of the peak memory.
  mallopt(M_ARENA_MAX, 1);
  const int exitCode = brisbc::RunCompiler(argc, argv, brisbc::Teardown::kLeaveToProcessEnd);
  // The list, C and map files the compile replaced end on threads of their own: they are waited for here.
  plat::LetReplacedFilesGo();
  return exitCode;
}
