// Files replaced by saves, kept to the process's end where the program asks
// for it (platform/replaced_files_at_end.h).
#pragma once

// Defined by the program that keeps replaced files to its end: takes the
// descriptor that holds one. Found by the libraries the program loads, so
// that their saves are kept too.
extern "C" bool BrisKeepReplacedFile(int fd) __attribute__((weak));

namespace plat::detail {

// Hands the descriptor that holds a replaced file to the program, to be let
// go at its end; false (the caller keeps it) where the program does not ask.
inline bool LeaveToProcessEnd(int fd) { return BrisKeepReplacedFile && BrisKeepReplacedFile(fd); }

}  // namespace plat::detail
