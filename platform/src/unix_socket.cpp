/*
 * Builds AF_UNIX addresses, listens on and connects to stream sockets at file paths, and publishes
 * a listening socket at its path in one step. ListenInPlaceAt binds under a random name in the
 * same folder, narrows the file's mode, renames it onto the path and records its device and inode
 * in a SocketFile. RemoveSocketFileIfOurs later unlinks the path only while it is still that same
 * file. On failure, the reason goes into `why` and errno is kept.
 */
#include "platform/unix_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "unique_file.h"

namespace plat {

bool UnixSocketAddress(const std::string& path, sockaddr_un& address, std::string* why) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating NUL; Linux's 108-byte sun_path allows at most 107
  // bytes.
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
  // errno is saved before close, which may change it, and restored below for the caller.
  const int failure = errno;
  ::close(fd);
  if (why) *why = std::string("the socket ") + step + ": " + std::strerror(failure);
  errno = failure;
  return -1;
}

int ListenInPlaceAt(const std::string& path, int flags, SocketFile& file, std::string* why) {
  // In the path's own folder: a file is moved in one step only within its file system.
  const std::string fresh = path.substr(0, path.rfind('/') + 1) + "." + detail::RandomHex();
  const int fd = ListenOnUnixSocket(fresh, flags, why);
  if (fd < 0) return -1;
  struct stat bound {};
  const char* step = nullptr;
  // The identity is recorded before the rename; rename keeps the device and inode, so the
  // SocketFile matches the file at `path` afterwards.
  if (::lstat(fresh.c_str(), &bound) != 0) step = "cannot be found";
  else if (::chmod(fresh.c_str(), S_IRUSR | S_IWUSR) != 0) step = "cannot be closed to others";
  else if (::rename(fresh.c_str(), path.c_str()) != 0) step = "cannot be moved to its path";
  if (!step) {
    file = {bound.st_dev, bound.st_ino};
    return fd;
  }
  const int failure = errno;
  ::unlink(fresh.c_str());
  ::close(fd);
  if (why) *why = std::string("the socket ") + step + ": " + std::strerror(failure);
  errno = failure;
  return -1;
}

void RemoveSocketFileIfOurs(const std::string& path, const SocketFile& file) {
  struct stat there {};
  // Comparing device and inode leaves alone a socket that another listener has since put at
  // `path`.
  if (::lstat(path.c_str(), &there) == 0 && there.st_dev == file.device && there.st_ino == file.inode)
    ::unlink(path.c_str());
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
