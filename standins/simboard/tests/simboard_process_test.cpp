// The board a test starts ends with the test, also when the test dies without
// stopping it: a board left running would hold the test's output open, and
// the test runner would wait for it until its time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "simboard_process.h"
#include "usb/sim_wire.h"

namespace simboard::testing {
namespace {

// Whether process `pid` (not a child of ours) ends within `limitMs`.
bool EndsWithin(pid_t pid, int limitMs) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  const bool ended = ::poll(&p, 1, limitMs) == 1;
  ::close(fd);
  return ended;
}

TEST(SimBoardProcess, TheBoardEndsWhenTheTestThatStartedItDies) {
  PrivateEndpointFolder endpoints;
  int pids[2];
  ASSERT_EQ(::pipe(pids), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // The dying test: starts a board, says which, and ends without stopping it.
    ::close(pids[0]);
    SimBoardProcess board(SIMBOARD, {});
    const pid_t started = board.Ready() ? board.Pid() : -1;
    (void)!::write(pids[1], &started, sizeof started);
    ::_exit(0);
  }
  ::close(pids[1]);
  pid_t board = -1;
  pollfd p{pids[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, static_cast<int>(kStartLimit.count()) * 2), 1);
  ASSERT_EQ(::read(pids[0], &board, sizeof board), static_cast<ssize_t>(sizeof board));
  ::close(pids[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(test, &status, 0), test);
  ASSERT_GT(board, 0) << "the board did not start";
  const bool ended = EndsWithin(board, 10000);
  if (!ended) ::kill(board, SIGKILL);
  EXPECT_TRUE(ended) << "the board outlived the test that started it";
}

struct Ran {
  int status = -1;   // -1: it did not end in time and was killed
  std::string text;  // standard output and errors
};

// Runs a program to its end, bounded, with what it writes captured.
Ran RunToItsEnd(const std::vector<std::string>& argv) {
  Ran ran;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return ran;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ran.text = ReadWithinStartLimit(out[0]);
  ::close(out[0]);
  if (!EndsWithin(pid, static_cast<int>(kStartLimit.count()))) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  return ran;
}

// An endpoint folder whose sockets' paths are longer than a Unix socket's
// address holds: each program that would listen there says so, and nothing
// else, and names the path.
TEST(SimBoardProcess, ASocketPathTooLongForAUnixSocketIsSaidAsSuch) {
  PrivateEndpointFolder endpoints;
  std::string runtime = endpoints.Path() + std::string(60, 'r') + "/" + std::string(60, 's');
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string socket = runtime + "/brisvane/" + usb::sim::kSocketName;
  const struct {
    const char* what;
    std::vector<std::string> argv;
    std::string said;
  } cases[] = {
      {"the simulated board", {SIMBOARD}, "simboard: cannot listen on " + socket + ": the path is "},
      {"msgsink", {MSGSINK}, "msgsink: cannot open a window in " + runtime + "/brisvane: " + runtime + "/brisvane/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran ran = RunToItsEnd(c.argv);
    EXPECT_EQ(ran.status, 1) << ran.text;
    EXPECT_NE(ran.text.find(c.said), std::string::npos) << ran.text;
    EXPECT_NE(ran.text.find("and a Unix socket's may be at most 107"), std::string::npos) << ran.text;
    EXPECT_EQ(ran.text.find("already listens"), std::string::npos) << ran.text;
  }
}

// A host that sends read requests and never reads the answers: the board
// stops taking requests while its answers wait, and SIGTERM ends it at once.
TEST(SimBoardProcess, AHostThatNeverReadsItsAnswersNeverHoldsTheBoardFromItsEnd) {
  PrivateEndpointFolder endpoints;
  SimBoardProcess board(SIMBOARD, {});
  ASSERT_TRUE(board.Ready()) << board.Error();
  const std::string path = endpoints.Path() + "brisvane/" + usb::sim::kSocketName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int host = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(host, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  char greeting = 0;
  ASSERT_EQ(::read(host, &greeting, 1), 1);
  ASSERT_EQ(greeting, usb::sim::kGreetingReady);
  // Requests until the board takes no more: the host's sending stays blocked.
  const std::vector<char> requests(4096, usb::sim::kReadRequest);
  ::fcntl(host, F_SETFL, ::fcntl(host, F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0;
  for (;;) {
    const ssize_t n = ::send(host, requests.data(), requests.size(), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
    pollfd p{host, POLLOUT, 0};
    if (::poll(&p, 1, 2000) == 0) break;  // the board has stopped reading
  }
  EXPECT_GT(sent, 64u * 1024u / 8u) << "the board's answers never filled what the host leaves unread";
  const pid_t pid = board.Pid();
  ::kill(pid, SIGTERM);
  const bool ended = EndsWithin(pid, 10000);
  EXPECT_TRUE(ended) << "the board did not end while its host would not read";
  EXPECT_EQ(board.Stop(), ended ? 0 : -1);
  ::close(host);
}

}  // namespace
}  // namespace simboard::testing
