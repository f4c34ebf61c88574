// The lock that keeps one process at a time on the emulator ("MutexToOpenDevice"):
// a file lock in the per-user endpoint folder, waited for at most
// kDeviceLockWait. It is taken again freely inside the process, and an export
// that runs several exchanges holds it for all of them.
#pragma once
#include <chrono>

namespace spindle {

inline constexpr std::chrono::milliseconds kDeviceLockWait{10000};

// Tests shorten the wait.
void SetDeviceLockWait(std::chrono::milliseconds wait);

// False when another process held it for the whole wait.
bool AcquireDeviceLock();
void ReleaseDeviceLock();

// Holds the lock for one export.
class ExportScope {
 public:
  ExportScope() : held_(AcquireDeviceLock()) {}
  ~ExportScope() {
    if (held_) ReleaseDeviceLock();
  }
  ExportScope(const ExportScope&) = delete;
  ExportScope& operator=(const ExportScope&) = delete;

 private:
  bool held_;
};

}  // namespace spindle
