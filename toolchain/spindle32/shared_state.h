// The state every process that has the library loaded shares: the emulator
// port and the execution-mode name. It lives in POSIX shared memory named
// after the library file, so each installed copy of the library has its own,
// and starts afresh once no process holds it any more, even when the last one
// died without detaching.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace spindle {

inline constexpr std::size_t kModeNameSize = 256;  // the terminating zero included
inline constexpr const char* kInitialModeName = "VK58H02";
inline constexpr std::int32_t kInitialPort = 0;

class SharedState {
 public:
  // Attaches to the state of the library file at `libraryPath`. When shared
  // memory cannot be used, the state is this process's own (`IsShared` false).
  static std::unique_ptr<SharedState> Attach(const std::string& libraryPath);
  ~SharedState();  // detaches
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

  bool IsShared() const { return fd_ >= 0; }

  // Each read and write happens under a lock between processes and threads.
  std::int32_t Port() const;
  void SetPort(std::int32_t port);
  std::string ModeName() const;
  // Keeps at most kModeNameSize - 1 bytes of the name.
  void SetModeName(std::string_view name);

  struct Data;

 private:
  SharedState(int fd, std::string name, Data* data);
  void Lock() const;
  void Unlock() const;

  int fd_;             // -1 for a process-local state
  std::string name_;   // the shared-memory object's name
  Data* data_;
  mutable std::mutex threads_;
};

// The shared-memory object's name for a library file: the library's name, the
// user and a hash of the file's full path.
std::string SharedStateName(const std::string& libraryPath);

}  // namespace spindle
