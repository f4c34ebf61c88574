// Files replaced by saves, handed to the program where it asks for them
// (platform/replaced_files_at_end.h).
#pragma once

// Defined by the program that ends replaced files on threads it waits for at
// its end: takes the descriptor that holds one. Found by the libraries the
// program loads, so that their saves are handed over too.
extern "C" bool BrisKeepReplacedFile(int fd) __attribute__((weak));

namespace plat::detail {

// Hands the descriptor that holds a replaced file to the program, which ends
// it before its own end; false (the caller keeps it) where the program does
// not ask or cannot start the thread.
inline bool LeaveToProcessEnd(int fd) { return BrisKeepReplacedFile && BrisKeepReplacedFile(fd); }

}  // namespace plat::detail
