#include "compile_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/signalfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

namespace {

// The peak resident size of a stopped traced process, from /proc; 0 when unknown.
long HighWaterKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// SIGCHLD as a descriptor: every stop or end of the child wakes a poll that has a timeout.
class ChildSignals {
 public:
  ChildSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    sigprocmask(SIG_BLOCK, &set, &old_);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~ChildSignals() {
    if (fd_ >= 0) close(fd_);
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  bool Ok() const { return fd_ >= 0; }
  const sigset_t& Old() const { return old_; }
  // False when nothing came before the deadline.
  bool Wait(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    return true;
  }

 private:
  sigset_t old_;
  int fd_ = -1;
};

}  // namespace

CompileRun RunProgram(const std::vector<std::string>& args, const std::string& scratch, std::chrono::seconds timeout,
                      Cores cores) {
  CompileRun run;
  if (args.empty()) return run;
  const std::string outPath = scratch + "/" + StemOf(args[0]) + ".out";
  const std::string errPath = scratch + "/" + StemOf(args[0]) + ".err";
  std::vector<std::string> argText = args;
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = EnvironmentWithTmp(scratch);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  ChildSignals signals;
  if (!signals.Ok()) return run;
  const auto start = std::chrono::steady_clock::now();
  // The child is traced so that its own peak memory can be read when it ends:
  // its ru_maxrss would also count the memory of this program, which it
  // shares until the exec.
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &signals.Old(), nullptr);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (cores == Cores::kFirstOnly) {
      // The first core this run may use: core 0 unless the bench was itself confined (as by `taskset`).
      cpu_set_t allowed;
      if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(127);
      int core = 0;
      while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed)) ++core;
      cpu_set_t first;
      CPU_ZERO(&first);
      CPU_SET(core, &first);
      if (sched_setaffinity(0, sizeof first, &first) != 0) _exit(127);
    }
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  const auto deadline = start + timeout;
  bool execed = false;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t got = wait4(pid, &status, WNOHANG | __WALL, &usage);
    if (got == pid && (WIFEXITED(status) || WIFSIGNALED(status))) break;
    if (got == pid && WIFSTOPPED(status)) {
      int deliver = 0;
      if (!execed && WSTOPSIG(status) == SIGTRAP) {
        execed = true;
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        run.peakKiB = HighWaterKiB(pid);
      } else {
        deliver = WSTOPSIG(status);
      }
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
      continue;
    }
    if (got < 0 && errno != EINTR) break;
    if (got == 0 && !signals.Wait(deadline)) {
      // A killed child ends at once, stopped or not: the wait for it is short.
      kill(pid, SIGKILL);
      run.timedOut = true;
      while (wait4(pid, &status, __WALL, &usage) != pid || !(WIFEXITED(status) || WIFSIGNALED(status))) {
        if (errno == ECHILD) break;
      }
      break;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // An exec that failed ends the child before its first stop.
  run.started = execed;
  if (!run.started) return run;
  if (run.peakKiB == 0) run.peakKiB = usage.ru_maxrss;
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

CompileRun RunCompile(const std::string& brisbc, const std::string& sourcePath, const std::string& scratch,
                      std::chrono::seconds timeout, Cores cores) {
  return RunProgram({brisbc, "/BAS=" + sourcePath}, scratch, timeout, cores);
}

}  // namespace brisbc_bench
