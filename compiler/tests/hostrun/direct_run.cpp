#include "direct_run.h"

#include "platform/session_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace hostrun {

namespace {

// The inherited environment with `settings` in place of the entries of their names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    const std::size_t nameLength = equals ? static_cast<std::size_t>(equals - *entry) + 1 : std::strlen(*entry);
    bool replaced = false;
    for (const std::string& s : settings) replaced = replaced || s.compare(0, nameLength, *entry, nameLength) == 0;
    if (!replaced) all.push_back(*entry);
  }
  all.insert(all.end(), settings.begin(), settings.end());
  return all;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for `pid` to end, at most `limit`; whether it ended in time. The
// process's descriptor turns readable when it ends.
bool EndedWithin(pid_t pid, std::chrono::seconds limit) {
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool inTime = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watch{ended, POLLIN, 0};
    const int n = ::poll(&watch, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (n < 0 && errno == EINTR) continue;
    inTime = n == 1;
    break;
  }
  ::close(ended);
  return inTime;
}

}  // namespace

DirectEnd RunDirect(const DirectRun& run) {
  DirectEnd end;
  std::vector<std::string> argumentTexts{run.program};
  argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environmentTexts = EnvironmentWith(run.environment);
  const std::vector<char*> argv = Pointers(argumentTexts), envp = Pointers(environmentTexts);
  const int out = ::open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return end;
  const int err =
      run.errors == run.output ? out : ::open(run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (err < 0) {
    ::close(out);
    return end;
  }
  std::vector<rlimit> limits;
  for (const auto& [resource, value] : run.limits) limits.push_back(rlimit{value, value});
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec: the test runs threads. The
    // program runs in a session of its own, as the test does: where the
    // scheduler shares the cores between sessions first, programs a test runs
    // side by side would otherwise share the one part of the test's session.
    if (::setsid() < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        (!run.folder.empty() && ::chdir(run.folder.c_str()) != 0))
      ::_exit(126);
    for (std::size_t i = 0; i < limits.size(); ++i)
      if (::setrlimit(run.limits[i].first, &limits[i]) != 0) ::_exit(126);
    ::execve(run.program.c_str(), argv.data(), envp.data());
    ::_exit(126);
  }
  ::close(out);
  if (err != out) ::close(err);
  if (pid < 0) return end;
  const bool inTime = EndedWithin(pid, run.timeLimit);
  if (!inTime) {
    // Its whole session, while the number is still its own (not yet reaped).
    ::kill(-pid, SIGKILL);
    bris_end_session(pid, 0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!inTime) {
    end.how = DirectEnd::How::kPastTimeLimit;
  } else if (WIFEXITED(status)) {
    end.how = DirectEnd::How::kExited;
    end.value = WEXITSTATUS(status);
  } else {
    end.how = DirectEnd::How::kSignalled;
    end.value = WTERMSIG(status);
  }
  return end;
}

std::string DirectEnd::Told(const DirectRun& run) const {
  switch (how) {
    case How::kExited:
      return "exit " + std::to_string(value);
    case How::kSignalled:
      return "killed by signal " + std::to_string(value);
    case How::kPastTimeLimit:
      return "no end within " + std::to_string(run.timeLimit.count()) + " s";
    case How::kNotStarted:
      break;
  }
  return "not started";
}

}  // namespace hostrun
