/*
 * Gives the message-layer tests three helpers. PrivateRuntimeDir points XDG_RUNTIME_DIR at a
 * scratch folder for its lifetime and puts back the old value, or removes the variable, when
 * destroyed. PumpUntil runs this thread's message pump until a predicate holds or a deadline
 * passes. RunCaptured forks and execs a program, reads its standard output through a pipe until
 * end of file or the deadline, then waits for the process through a pidfd, kills it if late, and
 * always reaps it.
 */
#include "msg_test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/message.h"

namespace msgtest {

PrivateRuntimeDir::PrivateRuntimeDir() {
  // saved_ stays empty when the variable was unset, so the destructor unsets it instead of setting
  // it to an empty value.
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
  const std::string& path = scratch_.Path();
  setenv("XDG_RUNTIME_DIR", path.substr(0, path.size() - 1).c_str(), 1);  // without its '/'

}

PrivateRuntimeDir::~PrivateRuntimeDir() {
  if (saved_)
    setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Pump gets at most the time left, and done is checked again after each return, so the total
    // wait never runs much past the timeout.
    if (left <= 0ms) return false;
    plat::msg::Pump(left);
  }
  return true;
}

Captured RunCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  Captured result;
  int fds[2];
  // If the pipe cannot be made, status stays -1 and out stays empty, just as on a timeout.
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on fd 1 only, so after exec the program holds just the write end,
    // as its standard output.
    dup2(fds[1], 1);
    execv(args[0], args.data());
    // Reached only when exec fails; a missing program therefore ends with 127.
    _exit(127);
  }
  // The parent must drop its write end, or read would never see end of file.
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) break;
    pollfd p{fds[0], POLLIN, 0};
    // A poll timeout or interruption loops back, so the remaining time is worked out again.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n > 0) {
      result.out.append(chunk, n);
    } else if (n == 0 || errno != EINTR) {
      ended = true;
      break;
    }
  }
  close(fds[0]);
  if (ended) {
    // Standard output closed; the program itself must end in time as well.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{pidFd, POLLIN, 0};
    // A pidfd becomes readable when the process ends; a negative time left is clamped to 0, so
    // poll only checks.
    ended = pidFd >= 0 && poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) > 0;
    if (pidFd >= 0) close(pidFd);
  }
  if (!ended) kill(pid, SIGKILL);
  int raw = 0;
  waitpid(pid, &raw, 0);
  // Death by a signal maps to 128 plus its number; a killed, late program keeps status -1.
  if (ended) result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return result;
}

}  // namespace msgtest
