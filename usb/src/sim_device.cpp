// The simulated board's transport: a Unix stream socket (see sim_wire.h).
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/message.h"
#include "platform/private_folder.h"
#include "platform/unix_socket.h"
#include "usb/packet_device.h"
#include "usb/sim_wire.h"

namespace usb {
namespace sim {

std::string SocketPath() { return plat::msg::EndpointFolder() + "/" + kSocketName; }

}  // namespace sim

namespace {

// Polls until the shared deadline, recomputing the time left on each pass so an interrupted poll
// (EINTR) resumes without extending the limit. A timeout or any other error answers false.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Reads exactly `size` bytes with non-blocking recv, waiting for more only until a single
// kReplyLimit deadline for the whole read. A peer that hangs up (recv returns 0) or stays silent
// fails the read.
bool ReadExactly(int fd, void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  const auto deadline = std::chrono::steady_clock::now() + sim::kReplyLimit;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::recv(fd, out + got, size - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitReadable(fd, deadline)) return false;
  }
  return true;
}

bool WriteAll(int fd, const void* buffer, std::size_t size) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  while (size > 0) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t n = ::send(fd, in, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A send that returns zero also counts as failure, so the loop always ends.
    if (n <= 0) return false;
    in += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class SimDevice final : public PacketDevice {
 public:
  explicit SimDevice(int fd) : fd_(fd) {}
  // The device owns the socket and closes it when destroyed.
  ~SimDevice() override { ::close(fd_); }
  Transport Kind() const override { return Transport::Sim; }

  bool Write(const Packet& packet) override {
    // One request byte and then the packet, 9 bytes in all; the board sends no answer.
    std::uint8_t frame[1 + kPacketSize];
    frame[0] = sim::kWriteRequest;
    std::memcpy(frame + 1, packet.data(), kPacketSize);
    return WriteAll(fd_, frame, sizeof frame);
  }

  bool Read(Packet& packet) override {
    const char request = sim::kReadRequest;
    // Each read sends one read request, then waits up to kReplyLimit for the 8-byte packet the
    // board answers with.
    return WriteAll(fd_, &request, 1) && ReadExactly(fd_, packet.data(), kPacketSize);
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<PacketDevice> OpenSimBoard(std::string* error) {
  // A board behind a folder that is not ours alone could be anybody's.
  std::string why;
  if (!plat::msg::UsableEndpointFolder(&why)) {
    if (error) *error = "the endpoint folder cannot be used: " + why;
    return nullptr;
  }
  const std::string path = sim::SocketPath();
  sockaddr_un address{};
  if (!plat::UnixSocketAddress(path, address, &why)) {
    if (error) *error = "the simulated board's socket " + path + " cannot be reached: " + why;
    return nullptr;
  }
  const int fd = plat::ConnectToUnixSocket(address);
  if (fd < 0) {
    if (error) *error = "no simulated board listens at " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // A connection whose peer runs as another user is dropped before any byte is read from it.
  if (!plat::PeerIsThisUser(fd)) {
    if (error) *error = "the simulated board runs as another user";
    ::close(fd);
    return nullptr;
  }
  char greeting = 0;
  // The greeting is read under the same reply limit. Because greeting starts at 0, a failed read
  // reports "did not answer", while the board's busy byte gets its own text.
  if (!ReadExactly(fd, &greeting, 1) || greeting != sim::kGreetingReady) {
    if (error) *error = greeting == sim::kGreetingBusy ? "the simulated board is in use by another program"
                                                       : "the simulated board did not answer";
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<SimDevice>(fd);
}

}  // namespace usb
