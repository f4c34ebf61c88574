// Runs the simulated board for a test: a private endpoint folder (so tests
// that run at the same time never share a board), the board started with the
// given options and waited for until it listens, and stopped at the end. It
// also ends when the thread that started it ends, as after a test's crash.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace simboard::testing {

inline constexpr std::chrono::milliseconds kStartLimit{10000};

// Downloads a board's log shows taken to their end: each ends with the
// option block and a reset after it.
std::size_t CompletedDownloads(const std::string& log);

// What a program writes to `fd` until it closes it, `enough` says so, or the
// start limit passes.
std::string ReadWithinStartLimit(int fd, bool (*enough)(const std::string& read) = nullptr);

class PrivateEndpointFolder {
 public:
  PrivateEndpointFolder();   // points XDG_RUNTIME_DIR at a fresh folder
  ~PrivateEndpointFolder();  // restores it and removes the folder
  const std::string& Path() const { return path_; }  // ends in '/'

 private:
  std::string path_;
  std::optional<std::string> saved_;
};

class SimBoardProcess {
 public:
  // The board program (its path is given by the build); the options as on its command line.
  SimBoardProcess(const std::string& program, const std::vector<std::string>& options);
  ~SimBoardProcess();  // stops the board
  SimBoardProcess(const SimBoardProcess&) = delete;
  SimBoardProcess& operator=(const SimBoardProcess&) = delete;

  // True once the board listens; otherwise `Error()` says why.
  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }
  // Ends the board and waits for it (bounded); its exit status, or -1.
  int Stop();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string error_;
};

}  // namespace simboard::testing
