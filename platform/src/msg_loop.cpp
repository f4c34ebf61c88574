/*
 * Each thread's ThreadLoop watches its windows' listening sockets and their accepted connections
 * in one epoll set. RunOnce polls that set, accepts connections and reads frames through Collect.
 * A finished request leaves the set and becomes an Arrived that keeps its socket for the reply.
 * Arrivals are sorted by id and handed to DispatchAll. With sentOnly, posts go to deferred_ and
 * the eventfd is signalled, and the next RunOnce without sentOnly dispatches them before anything
 * else.
 */
#include "msg_loop.h"

#include <algorithm>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/private_folder.h"

namespace plat::msg {
namespace {

// Each thread has its own loop, made lazily by Current. A Window keeps its thread's loop alive
// through its own shared pointer.
thread_local std::shared_ptr<ThreadLoop> tCurrent;

}  // namespace

std::shared_ptr<ThreadLoop> ThreadLoop::Current() {
  if (!tCurrent) tCurrent = std::make_shared<ThreadLoop>();
  return tCurrent;
}

ThreadLoop* ThreadLoop::Existing() { return tCurrent.get(); }

// watchFd_ is an epoll set of epollFd_ and wakeFd_. An epoll descriptor is readable while its own
// set has events, so this one descriptor shows both new traffic and posts kept back.
ThreadLoop::ThreadLoop()
    : epollFd_(epoll_create1(EPOLL_CLOEXEC)),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      watchFd_(epoll_create1(EPOLL_CLOEXEC)) {
  // The watched descriptor covers both new arrivals and posts kept back.
  for (const int fd : {epollFd_, wakeFd_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    epoll_ctl(watchFd_, EPOLL_CTL_ADD, fd, &ev);
  }
}

ThreadLoop::~ThreadLoop() {
  // This closes every source, including the endpoints' listening sockets.
  for (auto& [id, source] : sources_) close(source.fd);
  for (Arrived& a : deferred_)
    if (a.fd >= 0) close(a.fd);
  for (const int fd : {watchFd_, wakeFd_, epollFd_})
    if (fd >= 0) close(fd);
}

// Ids start at 1, so 0 can signal failure.
std::uint64_t ThreadLoop::Watch(Source source) {
  const std::uint64_t id = nextId_++;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = id;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, source.fd, &ev) != 0) return 0;
  sources_.emplace(id, std::move(source));
  return id;
}

// The source leaves the epoll set before its descriptor is closed and the entry erased.
void ThreadLoop::Drop(std::map<std::uint64_t, Source>::iterator it) {
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  close(it->second.fd);
  sources_.erase(it);
}

bool ThreadLoop::Add(const std::shared_ptr<Endpoint>& ep) {
  if (epollFd_ < 0) return false;
  Source s;
  s.ep = ep;
  s.fd = ep->listenFd;
  s.listener = true;
  return Watch(std::move(s)) != 0;
}

// next is taken before Drop because erase invalidates it. Both the listener and that endpoint's
// accepted connections share ep, so both are removed.
void ThreadLoop::Remove(const Endpoint* ep) {
  for (auto it = sources_.begin(); it != sources_.end();) {
    auto next = std::next(it);
    if (it->second.ep.get() == ep) Drop(it);
    it = next;
  }
}

void ThreadLoop::AcceptAll(const Source& listener, std::vector<Arrived>& arrived) {
  const std::shared_ptr<Endpoint> ep = listener.ep;
  for (;;) {
    // The listener is non-blocking, so accept fails once no connection is waiting and the loop
    // ends.
    const int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!PeerIsThisUser(fd)) {
      close(fd);  // another user's program: nothing it sends is dispatched
      continue;
    }
    Source s;
    s.ep = ep;
    s.fd = fd;
    const std::uint64_t id = Watch(std::move(s));
    if (id == 0) {
      close(fd);
      continue;
    }
    // Senders write their frame right after connecting: take it in this round.
    Collect(id, arrived);
  }
}

// kPartial keeps the connection watched for the next round, while kBad and kClosed close it.
void ThreadLoop::Collect(std::uint64_t id, std::vector<Arrived>& arrived) {
  const auto it = sources_.find(id);
  Source& s = it->second;
  switch (s.reader.ReadFrom(s.fd)) {
    case wire::FrameReader::Status::kPartial:
      return;
    case wire::FrameReader::Status::kBad:
    case wire::FrameReader::Status::kClosed:
      Drop(it);
      return;
    case wire::FrameReader::Status::kDone:
      break;
  }
  auto frame = wire::DecodeBody(s.reader.Body());
  // A reply kind, or a frame addressed to a handle other than this endpoint's, is dropped without
  // dispatch.
  if (!frame || frame->kind == wire::Kind::kReply || frame->message.to != s.ep->claim.handle) {
    Drop(it);
    return;
  }
  // The connection leaves epoll and sources_, but its descriptor stays open and now belongs to the
  // Arrived.
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, s.fd, nullptr);
  arrived.push_back(Arrived{id, s.ep, s.fd, std::move(*frame)});
  sources_.erase(it);
}

// A post's connection is closed before the handler runs. A send keeps its connection for the
// result, and a missing handler answers 0.
void ThreadLoop::Dispatch(Arrived& a) {
  const bool wantsReply = a.frame.kind == wire::Kind::kSend;
  if (!wantsReply && a.fd >= 0) close(a.fd);
  // A copy, so that a handler may replace or destroy its own window.
  const Handler handler = a.ep->handler;
  const std::uint32_t result = handler ? handler(a.frame.message) : 0;
  if (wantsReply) {
    const auto reply = wire::EncodeReply(result);
    // The sender may have given up; its closed end must not raise SIGPIPE.
    (void)send(a.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(a.fd);
  }
}

// Counts only the messages handed to Dispatch.
int ThreadLoop::DispatchAll(std::vector<Arrived>& arrived) {
  int dispatched = 0;
  for (Arrived& a : arrived) {
    if (a.ep->closed) {
      if (a.fd >= 0) close(a.fd);  // its window went away in an earlier handler: no answer
      continue;
    }
    Dispatch(a);
    ++dispatched;
  }
  return dispatched;
}

int ThreadLoop::RunOnce(int timeoutMs, pollfd* extra, bool sentOnly) {
  int dispatched = 0;
  // Kept posts go first, and the timeout becomes 0 so this call does not block after it has
  // already dispatched.
  if (!sentOnly && !deferred_.empty()) {
    std::vector<Arrived> kept = std::move(deferred_);
    deferred_.clear();
    std::uint64_t count;
    (void)read(wakeFd_, &count, sizeof count);
    dispatched += DispatchAll(kept);
    timeoutMs = 0;
  }

  // poll is used on the epoll descriptor rather than epoll_wait, so the caller's extra descriptor
  // can share the wait.
  pollfd fds[2] = {{epollFd_, POLLIN, 0}, {}};
  nfds_t count = 1;
  if (extra) {
    fds[1] = *extra;
    fds[1].revents = 0;
    count = 2;
  }
  const int ready = poll(fds, count, timeoutMs);
  if (extra) extra->revents = ready > 0 ? fds[1].revents : 0;
  if (ready <= 0 || !(fds[0].revents & POLLIN)) return dispatched;

  // At most 64 events are taken per round. The set is level-triggered, so sources left over are
  // reported again next round.
  epoll_event events[64];
  const int n = epoll_wait(epollFd_, events, 64, 0);
  std::vector<Arrived> arrived;
  for (int i = 0; i < n; ++i) {
    const auto it = sources_.find(events[i].data.u64);
    if (it == sources_.end()) continue;
    if (it->second.listener)
      AcceptAll(it->second, arrived);
    else
      Collect(it->first, arrived);
  }
  // Ids are given out as connections are watched, so sorting restores arrival order across
  // sources.
  std::sort(arrived.begin(), arrived.end(), [](const Arrived& a, const Arrived& b) { return a.id < b.id; });
  if (sentOnly) {
    // Sends move ahead of posts, and the stable partition keeps id order inside each group.
    const auto posted = std::stable_partition(arrived.begin(), arrived.end(),
                                              [](const Arrived& a) { return a.frame.kind == wire::Kind::kSend; });
    for (auto it = posted; it != arrived.end(); ++it) {
      close(it->fd);  // a post needs no answer
      it->fd = -1;
      deferred_.push_back(std::move(*it));
    }
    if (posted != arrived.end()) {
      // Adds 1 to the eventfd counter so watchFd_ stays readable until a pump takes the kept
      // posts.
      const std::uint64_t one = 1;
      (void)write(wakeFd_, &one, sizeof one);
    }
    arrived.erase(posted, arrived.end());
  }
  return dispatched + DispatchAll(arrived);
}

}  // namespace plat::msg
