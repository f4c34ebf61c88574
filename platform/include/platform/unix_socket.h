// Unix sockets by path: the one place that makes their addresses, binds and
// connects them, and says what kept a socket from its path.
#pragma once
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

// A stream socket (close-on-exec) connected to the one listening at
// `address`; -1 (errno) when none can be reached there.
int ConnectToUnixSocket(const sockaddr_un& address);

}  // namespace plat
