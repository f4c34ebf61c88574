// Unix sockets by path: the one place that makes their addresses, binds and
// connects them, and says what kept a socket from its path.
#pragma once
#include <sys/types.h>
#include <sys/un.h>

#include <string>

namespace plat {

// The address of the socket at `path`; false, with `why` saying so, when the
// path is longer than a socket's address holds.
bool UnixSocketAddress(const std::string& path, sockaddr_un& address, std::string* why = nullptr);

// A stream socket (close-on-exec, with `flags` such as SOCK_NONBLOCK added to
// its type) bound to `path` and listening; -1, with `why` saying what failed,
// when it cannot be.
int ListenOnUnixSocket(const std::string& path, int flags, std::string* why = nullptr);

// The file a listening socket was bound to, known by its identity: whatever
// path names it later, and whatever comes to stand at its path.
struct SocketFile {
  dev_t device = 0;
  ino_t inode = 0;
};

// A stream socket (close-on-exec, with `flags` added to its type) listening at
// `path` in the place of whatever stood there, put there in one step: bound
// under a fresh name in the same folder, closed to other users, and moved to
// `path`, so that the path never lacks a server. `file` gets the file it bound.
// -1, with `why` saying what failed, when it cannot be.
int ListenInPlaceAt(const std::string& path, int flags, SocketFile& file, std::string* why = nullptr);

// Removes the file at `path` when it is still `file`: one that took the path
// since belongs to whoever put it there.
void RemoveSocketFileIfOurs(const std::string& path, const SocketFile& file);

// A stream socket (close-on-exec) connected to the one listening at
// `address`; -1 (errno) when none can be reached there.
int ConnectToUnixSocket(const sockaddr_un& address);

}  // namespace plat
