// The build's launcher runs a job in a session of its own and still owns it:
// however the launcher or its guard is told to end, or the job ends, nothing
// of the job is left running, and the launcher ends as the job did; a stop of
// the launcher holds the whole job until it goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto kEndLimit = 10s;

// An interactive shell in small, on a terminal of its own: it runs the
// launcher as its foreground job, as a shell with job control does, tells each
// stop and the end of the job, and puts a stopped job back in the foreground
// and lets it go on when asked ("fg").
class TerminalShell {
 public:
  // Runs `argv` with `out` as its descriptor 3.
  TerminalShell(char** argv, int out) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    const std::string terminal = ::ptsname(master_);
    EXPECT_EQ(::pipe2(told_, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(asked_, O_CLOEXEC), 0);
    shell_ = ::fork();
    if (shell_ == 0) Shell(argv, out, terminal.c_str());
    ::close(told_[1]);
    ::close(asked_[0]);
    const std::string job = Told();
    launcher_ = job.starts_with("job ") ? std::stoi(job.substr(4)) : -1;
  }
  ~TerminalShell() {
    if (launcher_ > 0) ::kill(-launcher_, SIGKILL);
    ::kill(shell_, SIGKILL);
    ::waitpid(shell_, nullptr, 0);
    for (int fd : {master_, told_[0], asked_[1]}) ::close(fd);
  }
  pid_t Launcher() const { return launcher_; }
  // A key typed on the terminal: '\x1a' is Ctrl+Z, '\x03' Ctrl+C.
  void Type(char key) { EXPECT_EQ(::write(master_, &key, 1), 1); }
  // The shell's next word on the job: "stopped N", "exit N" or "signal N"; empty when none came in time.
  std::string Told() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
    while (!line.ends_with("\n")) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{told_[0], POLLIN, 0};
      char c;
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(told_[0], &c, 1) != 1) return "";
      line += c;
    }
    return line.substr(0, line.size() - 1);
  }
  void Continue() { EXPECT_EQ(::write(asked_[1], "c", 1), 1); }
  std::string End() { return Told(); }

 private:
  [[noreturn]] void Shell(char** argv, int out, const char* terminal) {
    ::setsid();
    const int tty = ::open(terminal, O_RDWR);
    ::ioctl(tty, TIOCSCTTY, 0);
    ::signal(SIGTTOU, SIG_IGN);  // so that it may hand the terminal over from the background
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      ::tcsetpgrp(tty, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      if (out == 3) ::fcntl(3, F_SETFD, 0);
      else ::dup2(out, 3);
      for (int fd = 0; fd < 3; ++fd) ::dup2(tty, fd);
      ::execv(argv[0], argv);
      ::_exit(127);
    }
    ::close(out);
    ::setpgid(job, job);
    ::tcsetpgrp(tty, job);
    Say("job " + std::to_string(job));
    for (;;) {
      int status = 0;
      if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(1);
      if (WIFSTOPPED(status)) {
        Say("stopped " + std::to_string(WSTOPSIG(status)));
        ::tcsetpgrp(tty, ::getpgrp());
        char asked;
        if (::read(asked_[0], &asked, 1) != 1) ::_exit(1);
        ::tcsetpgrp(tty, job);
        ::kill(-job, SIGCONT);
        continue;
      }
      Say(WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                            : "signal " + std::to_string(WTERMSIG(status)));
      ::_exit(0);
    }
  }
  void Say(const std::string& word) {
    const std::string line = word + "\n";
    if (::write(told_[1], line.data(), line.size()) < 0) ::_exit(1);
  }

  int master_ = -1;
  int told_[2] = {-1, -1};
  int asked_[2] = {-1, -1};
  pid_t shell_ = -1;
  pid_t launcher_ = -1;
};

// A job under the launcher: a shell that does `first`, starts one sleeper
// beside itself ($beside) and one in a session of its own ($!), each holding
// the write end of a pipe, says "ready" through it, then does `rest`. The read
// end sees end of file once every process of the job has ended.
class Job {
 public:
  struct Start {
    bool hangUpIgnored = false;        // started as nohup starts a program, SIGHUP ignored
    std::string first;                 // what the job does before it starts its sleepers
    std::vector<std::string> options;  // the launcher's own, before the job's command
    bool onTerminal = false;           // as an interactive shell's foreground job (TerminalShell)
  };
  explicit Job(const std::string& rest) : Job(rest, Start{}) {}
  Job(const std::string& rest, const Start& start) {
    EXPECT_EQ(::pipe2(alive_, O_CLOEXEC), 0);
    const std::string script =
        start.first + "sleep 300 & beside=$!; setsid sleep 300 & echo ready >&3; " + rest;
    std::vector<std::string> args{BRIS_SESSION_PROGRAM};
    args.insert(args.end(), start.options.begin(), start.options.end());
    args.insert(args.end(), {"/bin/sh", "-c", script});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (start.onTerminal) {
      terminal_ = std::make_unique<TerminalShell>(argv.data(), alive_[1]);
      launcher_ = terminal_->Launcher();
    } else {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, alive_[1], 3);
      struct sigaction ignore {}, before {};
      ignore.sa_handler = SIG_IGN;
      if (start.hangUpIgnored) ::sigaction(SIGHUP, &ignore, &before);
      EXPECT_EQ(::posix_spawn(&launcher_, argv[0], &actions, nullptr, argv.data(), environ), 0);
      if (start.hangUpIgnored) ::sigaction(SIGHUP, &before, nullptr);
      posix_spawn_file_actions_destroy(&actions);
    }
    ::close(alive_[1]);
    alive_[1] = -1;
  }
  ~Job() {
    if (alive_[0] >= 0) ::close(alive_[0]);
    if (launcher_ > 0 && !reaped_ && !terminal_) {
      ::kill(launcher_, SIGKILL);
      ::waitpid(launcher_, nullptr, 0);
    }
  }
  pid_t Launcher() const { return launcher_; }
  TerminalShell& Terminal() { return *terminal_; }

  // Drops what the job wrote so far, without waiting.
  void Drain() {
    pending_.clear();
    pollfd p{alive_[0], POLLIN, 0};
    char chunk[4096];
    while (::poll(&p, 1, 0) > 0 && ::read(alive_[0], chunk, sizeof chunk) > 0) {
    }
  }

  // What the job wrote before `limit` passed or every process of it ended; "<running>" when some still run.
  std::string ReadToEnd(std::chrono::milliseconds limit = kEndLimit) {
    std::string text = std::move(pending_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{alive_[0], POLLIN, 0};
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return text + "<running>";
      char chunk[256];
      const ssize_t n = ::read(alive_[0], chunk, sizeof chunk);
      if (n <= 0) return text;
      text.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // What the job wrote up to and with `word`; empty when it did not come in time.
  std::string ReadUntil(const std::string& word) {
    std::string text = std::move(pending_);
    const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
    while (text.find(word) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{alive_[0], POLLIN, 0};
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[64];
      const ssize_t n = ::read(alive_[0], chunk, sizeof chunk);
      if (n <= 0) return "";
      text.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = text.find(word) + word.size();
    pending_ = text.substr(end);
    return text.substr(0, end);
  }
  bool WaitReady() { return !ReadUntil("ready\n").empty(); }
  // The launcher's end: "exit N" or "signal N".
  std::string End() {
    if (terminal_) return terminal_->End();
    int status = 0;
    if (::waitpid(launcher_, &status, 0) != launcher_) return "not reaped";
    reaped_ = true;
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "?";
  }

 private:
  int alive_[2] = {-1, -1};
  std::string pending_;  // what came after "ready"
  pid_t launcher_ = -1;
  bool reaped_ = false;
  std::unique_ptr<TerminalShell> terminal_;
};

// The job tells which of the ends it got ("got HUP"), then ends by it.
constexpr const char* kTellsItsEnd =
    R"(for s in INT TERM HUP; do trap "echo got $s >&3; trap - $s; kill -$s \$\$" $s; done; )";

// What /proc gives for `pid`: its state letter ('T' stopped) or name; empty when it is gone.
std::string StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t end = text.rfind(')');
  return end == std::string::npos || end + 2 >= text.size() ? "" : text.substr(end + 2, 1);
}
std::string NameOf(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}
// The first word of its command line.
std::string FirstWordOf(pid_t pid) {
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  std::string word;
  std::getline(cmdline, word, '\0');
  return word;
}

// The guard: the launcher's only child.
pid_t GuardOf(pid_t launcher) {
  const std::string id = std::to_string(launcher);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t guard = -1;
  children >> guard;
  return guard;
}

// Ctrl+C, a closed terminal, a runner's stop and a runner's kill reach the
// launcher only; each, and a kill of the guard, ends the whole job, whatever
// sessions it made, within seconds. The job gets the signal the launcher got;
// a job whose launcher or guard was killed outright is asked to end (SIGTERM) first.
TEST(SessionLauncher, EveryWayTheLauncherOrItsGuardIsEndedEndsAllOfTheJob) {
  const struct Case {
    const char* name;
    int signal;
    bool toGuard;
    const char* first;  // what the job does before it says it is ready
    const char* told;   // what the job told of its end
    const char* end;    // how the launcher ends
  } cases[] = {
      {"Ctrl+C", SIGINT, false, kTellsItsEnd, "got INT\n", "signal 2"},
      {"a stop", SIGTERM, false, kTellsItsEnd, "got TERM\n", "signal 15"},
      {"a closed terminal", SIGHUP, false, kTellsItsEnd, "got HUP\n", "signal 1"},
      // Its sleepers ignore them too: only a kill ends them.
      {"Ctrl+C to a job that ignores it", SIGINT, false, "trap '' INT TERM HUP; ", "", "signal 9"},
      {"killed outright, as by a time limit", SIGKILL, false, kTellsItsEnd, "got TERM\n", "signal 9"},
      {"the guard killed outright", SIGKILL, true, kTellsItsEnd, "got TERM\n", "signal 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job::Start start;
    start.first = c.first;
    Job job("wait; wait", start);
    ASSERT_TRUE(job.WaitReady());
    ::kill(c.toGuard ? GuardOf(job.Launcher()) : job.Launcher(), c.signal);
    EXPECT_EQ(job.ReadToEnd(), c.told);
    EXPECT_EQ(job.End(), c.end);
  }
}

// Of two processes with one command line, ps tells which is the guard.
TEST(SessionLauncher, TheGuardIsNamedApartFromTheLauncher) {
  Job job("wait");
  ASSERT_TRUE(job.WaitReady());
  const pid_t guard = GuardOf(job.Launcher());
  EXPECT_EQ(NameOf(job.Launcher()), "bris-session");
  EXPECT_EQ(FirstWordOf(job.Launcher()), BRIS_SESSION_PROGRAM);
  EXPECT_EQ(NameOf(guard), "bris-guard");
  EXPECT_EQ(FirstWordOf(guard), "bris-guard");
  ::kill(job.Launcher(), SIGTERM);
  EXPECT_EQ(job.ReadToEnd(), "");
}

std::string StatesOf(const std::vector<pid_t>& pids) {
  std::string states;
  for (pid_t pid : pids) states += std::to_string(pid) + ":" + StateOf(pid) + " ";
  return states;
}

// Whether every one of `pids` is stopped (`stopped`) or none is, before the
// time is up; looks every few milliseconds, as /proc tells no one of a stop.
bool AllBecome(const std::vector<pid_t>& pids, bool stopped) {
  const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
  for (;;) {
    bool all = true;
    for (pid_t pid : pids) all = all && (StateOf(pid) == "T") == stopped;
    if (all) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// Ctrl+Z in an interactive shell, and a stop signal sent to the launcher's
// group, stop the whole job (what runs beside the command and in sessions of
// its own too) until the shell lets it go on; a Ctrl+C then still ends it all.
TEST(SessionLauncher, AStopOfTheLauncherHoldsTheWholeJobUntilItGoesOn) {
  const struct Case {
    const char* name;
    int signal;  // 0: Ctrl+Z typed
    const char* told;
  } cases[] = {
      {"Ctrl+Z", 0, "stopped 20"},
      {"SIGSTOP, which the launcher cannot catch", SIGSTOP, "stopped 19"},
      {"SIGTTOU", SIGTTOU, "stopped 22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job::Start start;
    start.onTerminal = true;
    // It writes without a pause (the pipe, once full, holds it) and forks nothing more: a shell
    // waiting on a stopped child it forked shows as 'D', not 'T'.
    Job job(R"(echo "$$ $beside $!" >&3; while echo tick >&3; do :; done)", start);
    ASSERT_TRUE(job.WaitReady());
    std::istringstream told(job.ReadUntil("\n"));
    std::vector<pid_t> pids;
    for (pid_t pid; told >> pid;) pids.push_back(pid);
    ASSERT_EQ(pids.size(), 3u);
    if (c.signal) ::kill(-job.Launcher(), c.signal);
    else job.Terminal().Type('\x1a');
    EXPECT_EQ(job.Terminal().Told(), c.told);
    EXPECT_TRUE(AllBecome(pids, true)) << "the job runs on while its launcher is stopped: " << StatesOf(pids)
                                       << ", the launcher " << StateOf(job.Launcher());
    job.Drain();
    job.Terminal().Continue();
    EXPECT_TRUE(AllBecome(pids, false)) << "the job stays stopped";
    EXPECT_EQ(job.ReadUntil("tick\n"), "tick\n");
    job.Terminal().Type('\x03');
    EXPECT_FALSE(job.ReadToEnd().ends_with("<running>"));
    EXPECT_EQ(job.End(), "signal 2");
  }
}

// A user's launcher (--launcher) keeps the server it starts on its first job
// for the next one, while what the compile leaves behind, beside it or in a
// session of its own, still ends with each job. Without --launcher the same
// server is the job's, ended with it and started again by the next.
TEST(SessionLauncher, AUserLaunchersServerOutlivesTheJobWhatTheCompileLeavesDoesNot) {
  for (const bool userLauncher : {true, false}) {
    SCOPED_TRACE(userLauncher ? "--launcher" : "no --launcher");
    plat::testing::ScratchFolder folder;
    Job::Start start;
    start.options = {SERVER_LAUNCHER, folder / "server"};
    if (userLauncher) start.options.insert(start.options.begin(), "--launcher");
    std::vector<std::string> servers;
    for (int round = 0; round < 2; ++round) {
      Job job("exit 0", start);
      const std::string told = job.ReadToEnd();
      ASSERT_TRUE(told.starts_with("server ") && told.ends_with("\nready\n")) << told;
      servers.push_back(told.substr(7, told.find('\n') - 7));
      EXPECT_EQ(job.End(), "exit 0");
    }
    const pid_t server = std::stoi(servers[1]);
    EXPECT_EQ(servers[0] == servers[1], userLauncher);
    const std::string state = StateOf(server);
    EXPECT_EQ(!state.empty() && state != "Z", userLauncher) << state;
    ::kill(server, SIGKILL);
  }
}

// Whether process `pid` ignores `signal`, as its status in /proc says.
bool Ignores(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigIgn:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// Under nohup a closed terminal leaves the job alone, as it would without the
// launcher: the launcher and the job keep ignoring SIGHUP; a stop still ends it.
TEST(SessionLauncher, AHangUpIgnoredAtTheStartStaysIgnored) {
  Job::Start nohup;
  nohup.hangUpIgnored = true;
  Job job("grep SigIgn /proc/self/status >&3; wait", nohup);
  ASSERT_TRUE(job.WaitReady());
  const std::string told = job.ReadUntil("\n");
  ASSERT_TRUE(told.starts_with("SigIgn:")) << told;
  EXPECT_EQ((std::stoull(told.substr(7), nullptr, 16) >> (SIGHUP - 1)) & 1, 1u) << "the job: " << told;
  EXPECT_TRUE(Ignores(job.Launcher(), SIGHUP));
  ::kill(job.Launcher(), SIGTERM);
  EXPECT_EQ(job.ReadToEnd(), "");
  EXPECT_EQ(job.End(), "signal 15");
}

// A job that ends by itself leaves nothing running, and the launcher ends as the job did.
TEST(SessionLauncher, AJobThatEndsTakesWhatItLeftAndGivesItsEnd) {
  const struct Case {
    const char* rest;
    const char* end;
  } cases[] = {
      {"exit 0", "exit 0"},
      {"exit 3", "exit 3"},
      {"kill -SEGV $$", "signal 11"},
      {"exec /no/such/program", "exit 127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    Job job(c.rest);
    EXPECT_EQ(job.ReadToEnd(), "ready\n");
    EXPECT_EQ(job.End(), c.end);
  }
}

}  // namespace
