// A board in the test's own process on the simulated board's socket: it
// answers read requests with the packets it is given, in order, and vanishes
// (stops taking packets, then hangs up) after the last one, so a test decides
// exactly where in a call the board goes away.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/message.h"
#include "usb/sim_wire.h"

namespace usblinktest {

using Reply = std::array<std::uint8_t, 8>;

class ScriptedBoard {
 public:
  explicit ScriptedBoard(std::vector<Reply> replies) : replies_(std::move(replies)) {
    plat::msg::UsableEndpointFolder();
    const std::string path = usb::sim::SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    ok_ = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(listener_, 1) == 0;
    if (ok_) thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedBoard() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  bool Listening() const { return ok_; }

 private:
  void Serve() {
    const int host = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (host < 0) return;
    ::send(host, &usb::sim::kGreetingReady, 1, MSG_NOSIGNAL);
    std::size_t next = 0;
    char kind = 0;
    while (next < replies_.size() && ::recv(host, &kind, 1, MSG_WAITALL) == 1) {
      if (kind == usb::sim::kWriteRequest) {
        std::uint8_t packet[8];
        if (::recv(host, packet, sizeof packet, MSG_WAITALL) != sizeof packet) break;
        continue;
      }
      // Before the last answer the board stops taking packets: whatever the
      // host writes after reading it fails.
      if (next + 1 == replies_.size()) ::shutdown(host, SHUT_RD);
      ::send(host, replies_[next++].data(), 8, MSG_NOSIGNAL);
    }
    ::shutdown(host, SHUT_RDWR);
    ::close(host);
  }

  std::vector<Reply> replies_;
  int listener_ = -1;
  bool ok_ = false;
  std::thread thread_;
};

inline constexpr Reply kAck = {'P', 0xAF};
inline constexpr Reply kBusy = {'Q', 0xAE};
inline constexpr Reply kReset = {'V', 0xA9};

}  // namespace usblinktest
