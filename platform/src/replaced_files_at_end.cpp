#include "platform/replaced_files_at_end.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

#include "replaced_files.h"

namespace plat {
namespace {

std::mutex leftMutex;
std::vector<int> left;  // descriptors of replaced files, each the process's last reference

// What the child takes from the parent. The child shares the parent's memory,
// so that nothing is copied for it and the parent's end frees none of it;
// this stays in place for as long as the child may read it.
// Plain data: the parent's end destroys nothing of it.
struct ChildWork {
  static constexpr std::size_t kMostKept = 64;
  int kept[kMostKept];  // sorted: the replaced files and the pipe's reading end
  std::size_t count;
  int fromParent;
  alignas(16) char stack[16 << 10];
};
ChildWork work;

long CloseRange(unsigned first, unsigned last) {
  return first <= last ? ::syscall(SYS_close_range, first, last, 0U) : 0;
}

// The child's whole work, in system calls only (it runs beside the parent's
// own thread, in its memory): every descriptor but the kept ones is closed
// at once (the parent's output, its channels); once the parent has dropped its
// references (the pipe ends), the files end with the child.
__attribute__((no_sanitize("address"))) int EndInChild(void*) {
  unsigned next = 0;
  for (std::size_t i = 0; i < work.count; ++i) {
    const int fd = work.kept[i];
    if (static_cast<unsigned>(fd) > next) CloseRange(next, static_cast<unsigned>(fd) - 1);
    next = static_cast<unsigned>(fd) + 1;
  }
  CloseRange(next, UINT_MAX);
  char byte;
  ::syscall(SYS_read, work.fromParent, &byte, 1);
  ::syscall(SYS_exit, 0);
  return 0;
}

}  // namespace

void LetReplacedFilesGo() {
  std::vector<int> files;
  {
    std::lock_guard lock(leftMutex);
    files.swap(left);
  }
  if (files.empty()) return;
  int pipe[2];
  const bool piped = files.size() < ChildWork::kMostKept && ::pipe2(pipe, O_CLOEXEC) == 0;
  if (piped) {
    std::copy(files.begin(), files.end(), work.kept);
    work.kept[files.size()] = pipe[0];
    work.count = files.size() + 1;
    std::sort(work.kept, work.kept + work.count);
    work.fromParent = pipe[0];
    // Its own table of descriptors, the parent's memory. Where no child
    // starts, the files end here.
    ::clone(EndInChild, work.stack + sizeof work.stack, CLONE_VM | SIGCHLD, nullptr);
  }
  // The child, if one started, holds its own references: these are not the
  // last, and their closing is quick; it ends the files once the pipe ends.
  for (const int fd : files) ::close(fd);
  if (piped) {
    ::close(pipe[0]);
    ::close(pipe[1]);
  }
}

}  // namespace plat

extern "C" bool BrisKeepReplacedFile(int fd) {
  std::lock_guard lock(plat::leftMutex);
  plat::left.push_back(fd);
  return true;
}
