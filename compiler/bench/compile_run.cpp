#include "compile_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

extern char** environ;

namespace brisbc_bench {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The inherited environment with TMP replaced, so the catalog's list files land in the scratch folder.
std::vector<std::string> EnvironmentWithTmp(const std::string& tmp) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 4) != "TMP=") env.emplace_back(*e);
  env.push_back("TMP=" + tmp);
  return env;
}

// "brisbc" from "/some/where/brisbc": names the files that keep a run's output streams.
std::string StemOf(const std::string& program) {
  const auto slash = program.rfind('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

CompileRun RunProgram(const std::vector<std::string>& args, const std::string& scratch, std::chrono::seconds timeout) {
  CompileRun run;
  if (args.empty()) return run;
  const std::string outPath = scratch + "/" + StemOf(args[0]) + ".out";
  const std::string errPath = scratch + "/" + StemOf(args[0]) + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argText = args;
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = EnvironmentWithTmp(scratch);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  run.started = true;

  // A pidfd turns "has it ended" into a poll with a timeout; wait4 then gives this child's own usage.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    // Without a bounded wait the run is given up rather than waited on forever.
    kill(pid, SIGKILL);
    run.started = false;
  } else {
    pollfd p{pidfd, POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    if (poll(&p, 1, static_cast<int>(ms)) == 0) {
      kill(pid, SIGKILL);
      run.timedOut = true;
    }
    close(pidfd);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!run.started) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

CompileRun RunCompile(const std::string& brisbc, const std::string& sourcePath, const std::string& scratch,
                      std::chrono::seconds timeout) {
  return RunProgram({brisbc, "/BAS=" + sourcePath}, scratch, timeout);
}

}  // namespace brisbc_bench
