/*
 * Guards the device with an exclusive flock on a file in the endpoint folder. The lock is counted,
 * so nested acquires in one process succeed at once, and the last release closes the descriptor,
 * which drops the lock.
 */
#include "device_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/message.h"

namespace spindle {
namespace {

constexpr const char* kLockName = "MutexToOpenDevice.lock";
constexpr std::chrono::milliseconds kRetrySlice{10};

std::chrono::milliseconds gWait = kDeviceLockWait;
int gDepth = 0;
int gFd = -1;

}  // namespace

void SetDeviceLockWait(std::chrono::milliseconds wait) { gWait = wait; }

bool AcquireDeviceLock() {
  if (gDepth > 0) {
    ++gDepth;
    return true;
  }
  const auto folder = plat::msg::UsableEndpointFolder();
  if (!folder) return false;
  const std::string path = *folder + "/" + kLockName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const auto until = std::chrono::steady_clock::now() + gWait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only interruptions and contention are retried, in 10 ms slices. Any other error, or a passed
    // deadline, closes the file and fails with gDepth still 0.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(kRetrySlice);
  }
  gFd = fd;
  gDepth = 1;
  return true;
}

void ReleaseDeviceLock() {
  if (gDepth == 0 || --gDepth > 0) return;
  ::close(gFd);  // releases the lock
  gFd = -1;
}

}  // namespace spindle
