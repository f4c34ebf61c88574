// A run of another process, for tests of what one process leaves another:
// the child makes something, tells its path, and lasts until `release` is
// closed or the process is ended.
#pragma once
#include <unistd.h>

#include <functional>
#include <string>

namespace plat::testing {

struct RunInChild {
  pid_t pid = -1;
  std::string path;  // empty when the child could not make its thing
  int release = -1;
};

// `make` runs in the child and gives the path told; with `endAtOnce`, the
// child ends right after, without a clean-up, as a killed run does.
inline RunInChild StartRunInChild(const std::function<std::string()>& make, bool endAtOnce = false) {
  int toParent[2], toChild[2];
  if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(toParent[0]);
    ::close(toChild[1]);
    const std::string path = make();
    if (::write(toParent[1], path.data(), path.size()) < 0) ::_exit(1);
    ::close(toParent[1]);
    char c;
    while (!endAtOnce && ::read(toChild[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(toParent[1]);
  ::close(toChild[0]);
  RunInChild run{pid, {}, toChild[1]};
  char buffer[512];
  for (ssize_t got; (got = ::read(toParent[0], buffer, sizeof buffer)) > 0;) run.path.append(buffer, got);
  ::close(toParent[0]);
  return run;
}

}  // namespace plat::testing
