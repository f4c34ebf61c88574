#include "platform/unix_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

bool UnixSocketAddress(const std::string& path, sockaddr_un& address, std::string* why) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    if (why)
      *why = "the path is " + std::to_string(path.size()) + " bytes long, and a Unix socket's may be at most " +
             std::to_string(sizeof address.sun_path - 1);
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ListenOnUnixSocket(const std::string& path, int flags, std::string* why) {
  sockaddr_un address;
  if (!UnixSocketAddress(path, address, why)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  if (fd < 0) {
    if (why) *why = std::string("no socket can be made: ") + std::strerror(errno);
    return -1;
  }
  const char* step = nullptr;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) step = "cannot be bound";
  else if (::listen(fd, SOMAXCONN) != 0) step = "cannot listen";
  if (!step) return fd;
  const int failure = errno;
  ::close(fd);
  if (why) *why = std::string("the socket ") + step + ": " + std::strerror(failure);
  errno = failure;
  return -1;
}

int ConnectToUnixSocket(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return fd;
  const int failure = errno;
  ::close(fd);
  errno = failure;
  return -1;
}

}  // namespace plat
