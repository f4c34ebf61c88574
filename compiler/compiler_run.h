// One run of the compiler: the command text in, the finished value out.
#pragma once
#include <string>

namespace brisbc {

// What a run leaves of the parser's tables once its files are written:
// freed, or left for the end of a process that ends right after the run
// (which frees them at once instead of entry by entry).
enum class Teardown { kFree, kLeaveToProcessEnd };

// Compiles as the command text of the program's arguments says and returns
// the finished value (0 or 1), which is also the exit status. Nothing is
// allocated before the run reports its start: a shortage of memory anywhere
// after it stops the compile with its report.
int RunCompiler(int argc, char** argv, Teardown teardown = Teardown::kFree);

}  // namespace brisbc
