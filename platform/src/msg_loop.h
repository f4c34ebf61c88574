// The per-thread message loop: every window belongs to the thread that
// created it, and only that thread dispatches its messages (in Pump, or while
// it waits in SendMessage), as on the system the programs were written for.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

#include "msg_registry.h"
#include "msg_wire.h"
#include "platform/message.h"

namespace plat::msg {

struct Endpoint {
  std::string folder;
  registry::Claim claim;
  int listenFd = -1;
  std::string className;
  std::string title;
  Handler handler;
  bool closed = false;
};

class ThreadLoop {
 public:
  // The calling thread's loop, made on first use.
  static std::shared_ptr<ThreadLoop> Current();
  // The calling thread's loop when it has one.
  static ThreadLoop* Existing();

  ThreadLoop();
  ~ThreadLoop();
  ThreadLoop(const ThreadLoop&) = delete;
  ThreadLoop& operator=(const ThreadLoop&) = delete;

  // Readable while anything waits for this thread's Pump.
  int WatchFd() const { return watchFd_; }
  bool Add(const std::shared_ptr<Endpoint>& ep);
  // Stops listening and drops the endpoint's unanswered connections.
  void Remove(const Endpoint* ep);

  // Waits up to `timeoutMs` (-1: no limit) for messages to this thread's
  // windows or for `extra`, and dispatches what has arrived. Returns the
  // number dispatched; `extra->revents` tells what happened to `extra`.
  // With `sentOnly` (a thread waiting in SendMessage) posted messages are
  // kept for the next pump, as on the system the programs were written for.
  int RunOnce(int timeoutMs, pollfd* extra, bool sentOnly);

 private:
  struct Source {
    std::shared_ptr<Endpoint> ep;
    int fd = -1;
    bool listener = false;
    wire::FrameReader reader;
  };
  struct Arrived {
    std::uint64_t id;
    std::shared_ptr<Endpoint> ep;
    int fd;
    wire::Frame frame;
  };
  std::uint64_t Watch(Source source);
  void Drop(std::map<std::uint64_t, Source>::iterator it);
  void AcceptAll(const Source& listener, std::vector<Arrived>& arrived);
  void Collect(std::uint64_t id, std::vector<Arrived>& arrived);
  static void Dispatch(Arrived& a);
  int DispatchAll(std::vector<Arrived>& arrived);

  int epollFd_ = -1;  // the listening sockets and connections
  int wakeFd_ = -1;   // readable while posted messages are kept back
  int watchFd_ = -1;
  std::vector<Arrived> deferred_;
  std::uint64_t nextId_ = 1;  // ids grow with arrival, so sorting by id keeps order
  std::map<std::uint64_t, Source> sources_;
};

}  // namespace plat::msg
