/*
 * Makes each window a Unix socket endpoint in the per-user registry folder, with handles as its
 * addresses. Window::Create claims a handle, listens on that handle's socket, adds the endpoint to
 * the calling thread's ThreadLoop and only then writes the class and title file that FindWindow
 * reads. Each message opens a new connection and writes one encoded frame. SendMessage and
 * SendCopyData wait for a reply frame in Exchange, which keeps this thread's windows served while
 * it waits. PostMessage only writes the frame, and Pump makes the thread's loop dispatch what has
 * come in.
 */
#include "platform/message.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "msg_loop.h"
#include "msg_registry.h"
#include "msg_wire.h"
#include "platform/private_folder.h"
#include "platform/text.h"
#include "platform/unix_socket.h"

namespace plat::msg {

// The loop is kept so the destructor can remove the endpoint from it. The endpoint is shared
// because arrivals already collected by the loop hold it too, so it can outlive the Window.
struct Window::Impl {
  std::shared_ptr<ThreadLoop> loop;
  std::shared_ptr<Endpoint> ep;
};

namespace {

// Connects to a window's socket; -1 when it has no live endpoint, whose
// stale files are then cleared away.
int Connect(Handle to) {
  // ClaimHandle hands out only 1 to 0xFFFF, so handle 0 fails before the folder is touched.
  if (to == 0) return -1;
  const auto folder = registry::UsableFolder();
  if (!folder) return -1;
  sockaddr_un addr;
  if (!UnixSocketAddress(registry::SocketPath(*folder, to), addr)) return -1;
  const int fd = ConnectToUnixSocket(addr);
  // ReclaimIfDead removes files only when it can take the handle's lock, so a window that is alive
  // but does not accept keeps its files.
  if (fd < 0) {
    registry::ReclaimIfDead(*folder, to);
    return -1;
  }
  // A peer that PeerIsThisUser rejects is closed, so no request is ever written to it.
  if (!PeerIsThisUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

using Clock = std::chrono::steady_clock;

// Gives -1 when there is no deadline, which poll takes as no limit. The time left is rounded up,
// so 2.4 ms left gives 3 and not 0. It is capped at 2^30 so it fits an int, and 0 is returned once
// the deadline has passed.
int RemainingMs(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
}

// Writes the request and waits for the reply while this thread's own windows
// keep being served, so two programs that send to each other cannot block.
std::optional<std::uint32_t> Exchange(int fd, const std::vector<std::uint8_t>& request,
                                      std::optional<std::chrono::milliseconds> timeout) {
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = Clock::now() + *timeout;
  // With O_NONBLOCK set, send and ReadFrom never stall the loop, so the request goes out in pieces
  // as POLLOUT allows.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0;
  wire::FrameReader reply;
  for (;;) {
    // POLLOUT is asked for only while bytes remain unsent, because an idle writable socket would
    // wake poll on every round.
    pollfd p{fd, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
    const int wait = RemainingMs(deadline);
    // With sentOnly set, RunOnce dispatches sends to this thread's windows but keeps posts back
    // for Pump. A thread with no loop has no windows, so it only polls.
    if (ThreadLoop* loop = ThreadLoop::Existing()) {
      loop->RunOnce(wait, &p, true);
    } else if (poll(&p, 1, wait) < 0) {
      // A failed poll, for example one cut short by a signal, counts as no events, and the loop
      // then checks the deadline.
      p.revents = 0;
    }
    if (p.revents & POLLOUT) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
    }
    // POLLHUP and POLLERR also go to ReadFrom, which reports kClosed, so a dead receiver ends the
    // wait and does not make the loop spin.
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      switch (reply.ReadFrom(fd)) {
        case wire::FrameReader::Status::kPartial:
          break;
        case wire::FrameReader::Status::kBad:
        case wire::FrameReader::Status::kClosed:
          return std::nullopt;  // the receiver died, or answered nonsense
        case wire::FrameReader::Status::kDone: {
          const auto frame = wire::DecodeBody(reply.Body());
          if (!frame || frame->kind != wire::Kind::kReply) return std::nullopt;
          return frame->result;
        }
      }
    }
    // The deadline is checked after events are handled, so a reply that arrives in the last round
    // is still returned.
    if (deadline && Clock::now() >= *deadline) return std::nullopt;
  }
}

// Uses one connection for each message and closes it after the exchange, whether or not a result
// came back.
std::optional<std::uint32_t> Send(const Message& m, std::optional<std::chrono::milliseconds> timeout) {
  const int fd = Connect(m.to);
  if (fd < 0) return std::nullopt;
  const auto result = Exchange(fd, wire::EncodeRequest(wire::Kind::kSend, m), timeout);
  close(fd);
  return result;
}

}  // namespace

// The order is claim, listen, join the loop, then publish. Each failure undoes the earlier steps,
// so a failed Create leaves no handle claimed.
std::unique_ptr<Window> Window::Create(std::string className, std::string title, Handler handler, std::string* why) {
  std::string reason;
  const auto folder = registry::UsableFolder(&reason);
  if (!folder) {
    if (why) *why = "the folder cannot be used: " + reason;
    return nullptr;
  }
  const auto claim = registry::ClaimHandle(*folder);
  if (!claim) {
    if (why) *why = "every window handle is taken";
    return nullptr;
  }
  auto ep = std::make_shared<Endpoint>();
  ep->folder = *folder;
  ep->claim = *claim;
  ep->className = std::move(className);
  ep->title = std::move(title);
  ep->handler = std::move(handler);
  const std::string socket = registry::SocketPath(*folder, claim->handle);
  ep->listenFd = ListenOnUnixSocket(socket, SOCK_NONBLOCK, &reason);
  auto loop = ThreadLoop::Current();
  // Add fails when the loop has no epoll descriptor or epoll refuses the socket.
  if (ep->listenFd < 0 || !loop->Add(ep)) {
    if (why) *why = ep->listenFd < 0 ? socket + ": " + reason : "the window cannot be served";
    if (ep->listenFd >= 0) close(ep->listenFd);
    registry::Release(*folder, *claim);
    return nullptr;
  }
  // Published last: FindWindow only sees windows that already listen.
  if (!registry::WriteInfo(*folder, claim->handle, ep->className, ep->title)) {
    if (why) *why = "the window's description cannot be written";
    // Remove drops the listener source, which also closes listenFd.
    loop->Remove(ep.get());
    registry::Release(*folder, *claim);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->loop = std::move(loop);
  impl->ep = std::move(ep);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// closed is set first so that arrivals already collected for this window are closed unanswered.
// Remove then closes the listener and unanswered connections, and Release deletes the files and
// the lock, after which IsLive reports false.
Window::~Window() {
  Endpoint& ep = *impl_->ep;
  ep.closed = true;
  impl_->loop->Remove(&ep);
  registry::Release(ep.folder, ep.claim);
}

Handle Window::GetHandle() const { return impl_->ep->claim.handle; }
const std::string& Window::ClassName() const { return impl_->ep->className; }
const std::string& Window::Title() const { return impl_->ep->title; }

void Window::SetTitle(std::string title) {
  Endpoint& ep = *impl_->ep;
  ep.title = std::move(title);
  // A failed rewrite is not reported, and the in-memory title changes anyway.
  registry::WriteInfo(ep.folder, ep.claim.handle, ep.className, ep.title);
}

void Window::SetHandler(Handler handler) { impl_->ep->handler = std::move(handler); }

// Returns the first live match in directory order, or 0 when none matches. An empty class or title
// matches any value. Handles whose lock is no longer held are reclaimed along the way.
Handle FindWindow(std::string_view className, std::string_view title) {
  const auto folder = registry::UsableFolder();
  if (!folder) return 0;
  for (const Handle h : registry::ListedHandles(*folder)) {
    if (!registry::IsLive(*folder, h)) {
      registry::ReclaimIfDead(*folder, h);
      continue;
    }
    const auto info = registry::ReadInfo(*folder, h);
    if (!info) continue;
    // Window searches compare class and title without regard to case.
    if ((className.empty() || EqualsNoCase(info->className, className)) &&
        (title.empty() || EqualsNoCase(info->title, title)))
      return h;
  }
  return 0;
}

// Only checks that the handle's lock is held, and does not connect.
bool IsWindow(Handle h) {
  if (h == 0) return false;
  const auto folder = registry::UsableFolder();
  return folder && registry::IsLive(*folder, h);
}

std::optional<std::uint32_t> SendMessage(Handle to, std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam,
                                         std::optional<std::chrono::milliseconds> timeout) {
  Message m;
  m.id = id;
  m.wParam = wParam;
  m.lParam = lParam;
  m.to = to;
  return Send(m, timeout);
}

std::optional<std::uint32_t> SendCopyData(Handle to, std::uint32_t wParam, std::uint32_t dataWord, const void* data,
                                          std::size_t size, std::optional<std::chrono::milliseconds> timeout) {
  // Zero bytes with a null pointer is allowed and gives an empty payload.
  if (size > wire::kMaxData || (size > 0 && !data)) return std::nullopt;
  Message m;
  m.id = WM_COPYDATA;
  m.wParam = wParam;
  m.dataWord = dataWord;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  m.data.assign(bytes, bytes + size);
  m.to = to;
  return Send(m, timeout);
}

// True means the whole frame was written, not that the receiver has dispatched it.
bool PostMessage(Handle to, std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) {
  const int fd = Connect(to);
  if (fd < 0) return false;
  Message m;
  m.id = id;
  m.wParam = wParam;
  m.lParam = lParam;
  m.to = to;
  const auto frame = wire::EncodeRequest(wire::Kind::kPost, m);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    // A signal retries the write, while 0 or any other error stops it, so the function returns
    // false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  close(fd);
  return sent == frame.size();
}

// Waits until at least one message is dispatched or the timeout ends, then drains with zero
// timeouts. With 100 ms and a message at 30 ms, the first round returns 1 and RunOnce(0) repeats
// until a round dispatches nothing.
int Pump(std::chrono::milliseconds timeout) {
  const auto loop = ThreadLoop::Current();
  const auto deadline = Clock::now() + timeout;
  int dispatched = 0;
  // Wait for the first message, then take whatever else has already arrived.
  while (dispatched == 0) {
    dispatched += loop->RunOnce(RemainingMs(deadline), nullptr, false);
    if (Clock::now() >= deadline) break;
  }
  while (dispatched > 0) {
    const int more = loop->RunOnce(0, nullptr, false);
    if (more == 0) break;
    dispatched += more;
  }
  return dispatched;
}

// Makes this thread's loop if it has none yet, so the descriptor exists before any window does.
int WatchFd() { return ThreadLoop::Current()->WatchFd(); }

std::optional<std::string> UsableEndpointFolder(std::string* why) { return registry::UsableFolder(why); }

}  // namespace plat::msg
