// The message layer: windows (endpoints) with 16-bit handles, class and title,
// FindWindow, synchronous SendMessage, PostMessage and WM_COPYDATA, between
// processes of the same user over Unix-domain sockets in a 0700 folder.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::msg {

using Handle = std::uint16_t;  // 0 is no window

constexpr std::uint32_t WM_COPYDATA = 0x004A;

struct Message {
  std::uint32_t id = 0;          // message number (WM_COPYDATA, 0x662, ...)
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;       // plain messages only
  std::uint32_t dataWord = 0;     // WM_COPYDATA: dwData
  std::vector<std::uint8_t> data; // WM_COPYDATA: the bytes
  Handle to = 0;                  // the receiving window
};

// The handler's return value is the result of SendMessage.
using Handler = std::function<std::uint32_t(const Message&)>;

// An endpoint owned by this process. Messages are dispatched to its handler
// by Pump() (or by the Qt adapter) on the thread that pumps. A window belongs
// to the thread that created it: only that thread dispatches its messages,
// and it is destroyed on that thread.
class Window {
 public:
  // Creates the endpoint; nullptr, with `why` saying so, when the per-user
  // folder is unusable (owned by another user, not creatable), no handle is
  // free or its socket cannot listen.
  static std::unique_ptr<Window> Create(std::string className, std::string title, Handler handler,
                                        std::string* why = nullptr);
  ~Window();
  Handle GetHandle() const;
  const std::string& ClassName() const;
  const std::string& Title() const;
  void SetTitle(std::string title);
  void SetHandler(Handler handler);

  struct Impl;
 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Finds a live window by class and title; an empty text matches any.
Handle FindWindow(std::string_view className, std::string_view title);
bool IsWindow(Handle h);

// Synchronous send. nullopt when the handle has no live endpoint (fails at
// once) or the receiver died before answering. While waiting, messages sent
// to this process's own windows are served. `timeout` bounds the wait
// (std::nullopt: wait as long as the receiver lives).
std::optional<std::uint32_t> SendMessage(Handle to, std::uint32_t id, std::uint32_t wParam,
                                         std::uint32_t lParam,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt);
std::optional<std::uint32_t> SendCopyData(Handle to, std::uint32_t wParam, std::uint32_t dataWord,
                                          const void* data, std::size_t size,
                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);
bool PostMessage(Handle to, std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam);

// Waits up to `timeout` for messages to this process's windows and dispatches
// every one that has arrived. Returns the number dispatched.
int Pump(std::chrono::milliseconds timeout);

// A descriptor that becomes readable when a message for the calling thread's
// windows is waiting; an event loop watches it (QSocketNotifier) and calls
// Pump(0ms) when it fires. Stays the same for the life of the thread.
int WatchFd();

// The per-user folder of the endpoints ($XDG_RUNTIME_DIR/brisvane or /tmp/brisvane-<uid>,
// or, when another user took that name, the folder UntakenPlace finds for it).
std::string EndpointFolder();
// The same folder, created with mode 0700 when missing, for other per-user
// endpoints (the IDE's single-instance server, the simulated board); nullopt
// when it is unusable (owned by another user, open to others, not creatable),
// with `why` saying so. Nobody connects to or listens in such a folder.
std::optional<std::string> UsableEndpointFolder(std::string* why = nullptr);

// A lock of this user's, named by the program that takes it, in the endpoint
// folder: one process holds it at a time, from TryTake until the object goes
// or the process ends, however it ends. A program that must run once per user
// takes it before it shows anything.
class UserLock {
 public:
  // nullptr when another process holds it or the folder is unusable.
  static std::unique_ptr<UserLock> TryTake(const std::string& name);
  ~UserLock();
  UserLock(const UserLock&) = delete;
  UserLock& operator=(const UserLock&) = delete;

 private:
  explicit UserLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace plat::msg
