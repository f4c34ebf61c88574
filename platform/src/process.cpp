/*
 * ChildProcess owns a child started with posix_spawnp and caches its end status once it is reaped.
 * Running, Wait and WaitForever reap through waitpid and store the result with Record; after that
 * every query answers from status_. The destructor and move assignment call Running, which reaps a
 * child that has already ended but never waits for one still running. Kill signals the process or
 * its group, ends a session it leads through bris_end_session, then blocks until the child is
 * reaped. A moved-from object holds pid -1 and does nothing.
 */
#include "platform/process.h"

#include "platform/session_end.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace plat {
namespace {

int StatusOf(int raw) {
  // An exit gives its code; a signal gives 128 plus its number, as shells report it, so SIGKILL
  // (9) gives 137; anything else gives -1.
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

void ChildProcess::Record(int raw) {
  status_ = StatusOf(raw);
  // endSignal_ is set only for a signalled end and otherwise keeps its earlier value.
  if (WIFSIGNALED(raw)) endSignal_ = WTERMSIG(raw);
}

std::string CommandText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text += argv[i];
  }
  return text;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      groupLeader_(other.groupLeader_),
      sessionLeader_(other.sessionLeader_),
      status_(other.status_),
      endSignal_(other.endSignal_) {
  other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The object's own child, if it has already ended, is reaped before its pid is overwritten.
    Running();  // reap ours if it has ended
    pid_ = other.pid_;
    groupLeader_ = other.groupLeader_;
    sessionLeader_ = other.sessionLeader_;
    status_ = other.status_;
    endSignal_ = other.endSignal_;
    other.pid_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { Running(); }

std::optional<ChildProcess> ChildProcess::Start(const std::string& program, const std::string& commandText,
                                                const StartOptions& options) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // A hidden child reads standard input from /dev/null.
  if (options.hidden) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!options.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
  // The child starts with default signal handling, whatever this process ignores or blocks.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  // An empty mask and default handling for every signal, set here as attributes, take effect only
  // with the flags set above.
  posix_spawnattr_setsigdefault(&attr, &all);
  if (options.newSession) {
    // setsid also makes the child a group leader, so the group flag is not needed with it.
    flags |= POSIX_SPAWN_SETSID;
  } else if (options.newProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 puts the child in a new group whose ID is its own pid.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // The command text goes in as one argument, not split on spaces; an empty text adds none.
  if (!commandText.empty()) argv.push_back(const_cast<char*>(commandText.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp searches PATH for the program and returns an error number instead of setting
  // errno.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::nullopt;
  ChildProcess child;
  child.pid_ = pid;
  child.groupLeader_ = options.newProcessGroup || options.newSession;
  child.sessionLeader_ = options.newSession;
  return child;
}

bool ChildProcess::Running() {
  // False once the status is known or there is no pid; a failing waitpid also gives false but
  // leaves the status empty.
  if (pid_ <= 0 || status_) return false;
  int raw = 0;
  const pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) {
    Record(raw);
    return false;
  }
  return r == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  if (!Running()) return status_;
  // A process descriptor turns readable when the child ends: no polling loop.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd >= 0) {
    pollfd p{pidFd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Rounding up means a fraction of a millisecond left still waits 1 ms rather than polling
      // with 0 in a busy loop.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const int r = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
      // Only EINTR restarts the poll, with the time still left.
      if (r >= 0 || errno != EINTR) break;
    }
    close(pidFd);
  }
  // After a timeout the child is still running, so status_ stays empty and nullopt is returned.
  Running();
  return status_;
}

int ChildProcess::WaitForever() {
  if (status_) return *status_;
  if (pid_ <= 0) return -1;
  int raw = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &raw, 0);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) Record(raw);
  else status_ = -1;
  return *status_;
}

void ChildProcess::Kill() {
  if (pid_ <= 0 || status_) return;
  // A negative pid sends the signal to the whole process group the child leads.
  kill(groupLeader_ ? -pid_ : pid_, SIGKILL);
  // The rest of its session, in whatever groups they made, before the number can name another's.
  if (sessionLeader_) bris_end_session(pid_, 0);
  // The child is reaped here, so it cannot be left behind as a zombie.
  WaitForever();
}

}  // namespace plat
