// Readers handed a named pipe: one that waits on the pipe for a writer fails
// the test instead of hanging it, and is freed before the test goes on.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace plat::testing {

inline bool MakePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `read` on a thread; true when it ended within the time. One that still
// waits is given a writer that opens and closes the pipe (its end of file) until it ends.
template <typename Read>
bool EndsWithoutWaiting(const std::string& pipe, Read&& read) {
  std::future<void> done = std::async(std::launch::async, std::forward<Read>(read));
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    done.get();
    return true;
  }
  do {
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  done.get();
  return false;
}

}  // namespace plat::testing
