// simboard: a controller board on the packet protocol, reached over the
// socket "simboard.sock" in the per-user endpoint folder, one host at a time.
// It prints "simboard: ready <socket path>" on standard output once it
// listens, and ends on SIGTERM or SIGINT.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "board_options.h"
#include "packet_log.h"
#include "platform/binio.h"
#include "platform/message.h"
#include "platform/private_folder.h"
#include "platform/unix_socket.h"
#include "program_factory.h"
#include "usb/sim_wire.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Serves one host's requests until it hangs up. The answers wait for the host
// to take them: the board never blocks on a host that does not read, and
// takes no more requests while too many answers wait.
class Session {
 public:
  static constexpr std::size_t kMostWaiting = 64 * 1024;

  Session(int fd, simboard::Board& board) : fd_(fd), board_(board) {}
  bool Waiting() const { return sent_ < outgoing_.size(); }
  bool Full() const { return outgoing_.size() - sent_ >= kMostWaiting; }

  // Sends what the host will take now; false when the host is gone.
  bool Flush() {
    while (Waiting()) {
      const ssize_t n = ::send(fd_, outgoing_.data() + sent_, outgoing_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) return false;
      sent_ += static_cast<std::size_t>(n);
    }
    outgoing_.clear();
    sent_ = 0;
    return true;
  }

  // Handles what has arrived; false when the host is gone.
  bool Serve() {
    std::uint8_t chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    pending_.insert(pending_.end(), chunk, chunk + n);
    std::size_t at = 0;
    while (at < pending_.size()) {
      const char kind = static_cast<char>(pending_[at]);
      if (kind == usb::sim::kReadRequest) {
        const usb::Packet reply = board_.NextReply();
        outgoing_.insert(outgoing_.end(), reply.begin(), reply.end());
        ++at;
      } else if (kind == usb::sim::kWriteRequest) {
        if (pending_.size() - at < 1 + usb::kPacketSize) break;
        usb::Packet p{};
        std::memcpy(p.data(), &pending_[at + 1], usb::kPacketSize);
        board_.Receive(p);
        at += 1 + usb::kPacketSize;
      } else {
        std::fprintf(stderr, "simboard: a host sent a request it does not know; hanging up\n");
        return false;
      }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return Flush();
  }

 private:
  int fd_;
  simboard::Board& board_;
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> outgoing_;
  std::size_t sent_ = 0;  // of outgoing_
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(simboard::kUsage, stdout);
    return 0;
  }
  const auto options = simboard::ParseBoardOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "simboard: %s\n%s", error.c_str(), simboard::kUsage);
    return 2;
  }
  simboard::PacketLog log;
  if (!options->logPath.empty() && !log.Open(options->logPath)) {
    std::fprintf(stderr, "simboard: cannot write the log %s: %s\n", options->logPath.c_str(),
                 plat::WriteFailureReason().c_str());
    return 2;
  }
  simboard::ProgramFactory programs = simboard::MakeProgramFactory(*options, error, options->logPath.empty() ? nullptr : &log);
  if (!programs) {
    std::fprintf(stderr, "simboard: %s\n", error.c_str());
    return 2;
  }
  std::string why;
  const auto folder = plat::msg::UsableEndpointFolder(&why);
  if (!folder) {
    std::fprintf(stderr, "simboard: the endpoint folder cannot be used: %s\n", why.c_str());
    return 1;
  }
  const std::string path = *folder + "/" + usb::sim::kSocketName;
  sockaddr_un address{};
  if (!plat::UnixSocketAddress(path, address, &why)) {
    std::fprintf(stderr, "simboard: cannot listen on %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  if (const int probe = plat::ConnectToUnixSocket(address); probe >= 0) {
    ::close(probe);
    std::fprintf(stderr, "simboard: another simulated board already listens on %s\n", path.c_str());
    return 1;
  }
  ::unlink(path.c_str());  // a socket nobody answers on is a stale one
  const int listener = plat::ListenOnUnixSocket(path, 0, &why);
  if (listener < 0) {
    std::fprintf(stderr, "simboard: cannot listen on %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  ::chmod(path.c_str(), 0600);

  // The signals stay blocked except inside ppoll, so a stop never slips in unseen.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  sigset_t blocked, waiting;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  ::sigprocmask(SIG_BLOCK, &blocked, &waiting);
  sigdelset(&waiting, SIGTERM);
  sigdelset(&waiting, SIGINT);

  simboard::Board board(*options, std::move(programs), options->logPath.empty() ? nullptr : &log);
  std::printf("simboard: ready %s\n", path.c_str());
  std::fflush(stdout);

  int host = -1;
  std::unique_ptr<Session> session;
  while (!gStop) {
    const short hostEvents = host < 0 ? 0 : static_cast<short>((session->Full() ? 0 : POLLIN) | (session->Waiting() ? POLLOUT : 0));
    pollfd fds[2] = {{listener, POLLIN, 0}, {host, hostEvents, 0}};
    const int ready = ::ppoll(fds, host >= 0 ? 2 : 1, nullptr, &waiting);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto dropHost = [&] {
      ::close(host);
      host = -1;
      session.reset();
      board.HostChanged();
    };
    // Serves the host: everything it has sent, or its hang-up.
    auto serveHost = [&] {
      if (!session->Serve()) dropHost();
    };
    if (host >= 0) {
      const short events = fds[1].revents;
      if ((events & POLLOUT) && !session->Flush()) dropHost();
      // A host that hangs up while its answers wait is gone as well.
      else if (events & (POLLIN | POLLHUP | POLLERR)) session->Full() ? dropHost() : serveHost();
    }
    if (fds[0].revents & POLLIN) {
      int incoming = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (incoming >= 0 && !plat::PeerIsThisUser(incoming)) {
        std::fprintf(stderr, "simboard: a program of another user connected; hanging up\n");
        ::close(incoming);
        incoming = -1;
      }
      // A host that closed just before this connect has hung up already: see it first.
      while (incoming >= 0 && host >= 0) {
        pollfd p{host, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        serveHost();
      }
      if (incoming >= 0) {
        if (host >= 0) {
          // One host at a time, as a USB device that another program holds.
          SendAll(incoming, &usb::sim::kGreetingBusy, 1);
          ::close(incoming);
        } else if (SendAll(incoming, &usb::sim::kGreetingReady, 1)) {
          host = incoming;
          board.HostChanged();
          session = std::make_unique<Session>(host, board);
        } else {
          ::close(incoming);
        }
      }
    }
  }
  if (host >= 0) ::close(host);
  ::close(listener);
  ::unlink(path.c_str());
  return 0;
}
