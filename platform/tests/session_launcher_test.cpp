// The build's launcher runs a job in a session of its own and still owns it:
// however the launcher is told to end, or the job ends, nothing of the job
// is left running, and the launcher ends as the job did.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto kEndLimit = 10s;

// A job under the launcher: a shell that does `first`, starts one sleeper
// beside itself and one in a session of its own, each holding the write end of
// a pipe, says "ready" through it, then does `rest`. The read end sees end of file once
// every process of the job has ended.
class Job {
 public:
  // `hangUpIgnored`: started as nohup starts a program, SIGHUP ignored.
  explicit Job(const std::string& rest, bool hangUpIgnored = false, const std::string& first = "") {
    EXPECT_EQ(::pipe2(alive_, O_CLOEXEC), 0);
    const std::string script = first + "sleep 300 & setsid sleep 300 & echo ready >&3; " + rest;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, alive_[1], 3);
    std::vector<std::string> args{BRIS_SESSION_PROGRAM, "/bin/sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    if (hangUpIgnored) ::sigaction(SIGHUP, &ignore, &before);
    EXPECT_EQ(::posix_spawn(&launcher_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    if (hangUpIgnored) ::sigaction(SIGHUP, &before, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(alive_[1]);
    alive_[1] = -1;
  }
  ~Job() {
    if (alive_[0] >= 0) ::close(alive_[0]);
    if (launcher_ > 0 && !reaped_) {
      ::kill(launcher_, SIGKILL);
      ::waitpid(launcher_, nullptr, 0);
    }
  }
  pid_t Launcher() const { return launcher_; }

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
};

// Ctrl+C, a closed terminal, a runner's stop and a runner's kill reach the
// launcher only: each ends the whole job, whatever sessions it made, within seconds.
TEST(SessionLauncher, EveryWayTheLauncherIsEndedEndsAllOfTheJob) {
  const struct Case {
    const char* name;
    int signal;
    const char* first;  // what the job does before it says it is ready
    const char* end;    // how the launcher ends
  } cases[] = {
      {"Ctrl+C", SIGINT, "", "signal 2"},
      {"a stop", SIGTERM, "", "signal 15"},
      {"a closed terminal", SIGHUP, "", "signal 1"},
      // Its sleepers ignore them too: only a kill ends them.
      {"Ctrl+C to a job that ignores it", SIGINT, "trap '' INT TERM HUP; ", "signal 9"},
      {"killed outright, as by a time limit", SIGKILL, "", "signal 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job("wait; wait", false, c.first);
    ASSERT_TRUE(job.WaitReady());
    ::kill(job.Launcher(), c.signal);
    EXPECT_EQ(job.ReadToEnd(), "");
    EXPECT_EQ(job.End(), c.end);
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
  Job job("grep SigIgn /proc/self/status >&3; wait", true);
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
