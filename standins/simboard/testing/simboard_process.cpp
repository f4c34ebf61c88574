/*
 * Starts and stops the simulated board for tests. PrivateEndpointFolder points XDG_RUNTIME_DIR at
 * a fresh temporary folder for its lifetime, so a board started meanwhile listens there.
 * SimBoardProcess forks and execs the board with its standard output on a pipe, reads that pipe
 * until a newline arrives or the start limit passes, and counts the board ready when that text
 * begins with the ready line. Stop, which the destructor also runs, sends SIGTERM, waits up to the
 * start limit and then kills.
 */
#include "simboard_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace simboard::testing {

std::size_t CompletedDownloads(const std::string& log) {
  const std::string block = "  option block";
  std::size_t blocks = 0;
  for (std::size_t at = log.find(block); at != std::string::npos; at = log.find(block, at + block.size())) ++blocks;
  // A last option block with no reset after it is a download still under way, so it is not
  // counted: block, reset, block gives 1.
  if (blocks > 0 && log.find("  reset", log.rfind(block)) == std::string::npos) --blocks;
  return blocks;
}

std::string ReadWithinStartLimit(int fd, bool (*enough)(const std::string& read)) {
  std::string read;
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  // With no `enough` the loop runs until end of file, a read error, a poll failure or the
  // deadline.
  while (!enough || !enough(read)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[256];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    read.append(chunk, static_cast<std::size_t>(n));
  }
  return read;
}

PrivateEndpointFolder::PrivateEndpointFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "simboard-test-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern + "/";
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
  ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateEndpointFolder::~PrivateEndpointFolder() {
  if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

SimBoardProcess::SimBoardProcess(const std::string& program, const std::vector<std::string>& options) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return;
  }
  std::vector<std::string> args{program};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // argv is built before fork because the child must not allocate.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec. The board ends with the test
    // (with the thread that started it): left running, it would hold the
    // runner's output open after a crash, and the runner would wait for it.
    ::dup2(out[1], STDOUT_FILENO);
    // A parent pid that differs means the parent died before the death signal was armed, so the
    // child ends itself instead of running on.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  const bool spawned = pid_ > 0;
  ::close(out[1]);
  if (!spawned) {
    pid_ = -1;
    ::close(out[0]);
    error_ = "cannot start " + program;
    return;
  }
  // The board says "simboard: ready ..." once it listens.
  const std::string line =
      ReadWithinStartLimit(out[0], [](const std::string& read) { return read.find('\n') != std::string::npos; });
  ::close(out[0]);
  ready_ = line.rfind("simboard: ready", 0) == 0;
  if (!ready_) error_ = "the board did not start: " + line;
}

SimBoardProcess::~SimBoardProcess() { Stop(); }

int SimBoardProcess::Stop() {
  if (pid_ < 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  pid_t done = 0;
  // Ends once the child is reaped or the deadline passes; a failing pidfd_open leaves the loop
  // early and falls through to SIGKILL.
  while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    // Waiting for the child's exit: a pidfd gives a bounded wait without polling by time.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (fd < 0) break;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(kStartLimit.count()));
    ::close(fd);
  }
  if (done != pid_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  // A board ended by a signal gives -1, and resetting pid_ makes a second Stop, as from the
  // destructor, return -1 at once.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace simboard::testing
