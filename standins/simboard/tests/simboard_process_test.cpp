// The board a test starts ends with the test, also when the test dies without
// stopping it: a board left running would hold the test's output open, and
// the test runner would wait for it until its time-out.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "simboard_process.h"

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

}  // namespace
}  // namespace simboard::testing
