/*
 * Checks folders and socket peers before a caller relies on them, against this process's effective
 * user ID. EnsurePrivateFolder creates or accepts one folder only when it is a real folder (lstat,
 * so a link is refused), owned by this user and closed to group and others. SafeRealPath resolves
 * a path, then checks each prefix from the root down for ownership and write access. A refusal
 * leaves "<path> <reason>" in `why` when one is given, and returns nullopt.
 */
#include "platform/private_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

std::string ModeText(mode_t mode) {
  char text[8];
  // Special bits are included: 01777 gives "1777", and 0755 gives "0755".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::optional<std::string> EnsurePrivateFolder(const std::string& path, std::string* why) {
  const auto refuse = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = path + " " + reason;
    return std::nullopt;
  };
  // chmod follows a successful mkdir because the umask may have removed owner bits from the
  // requested 0700.
  if (::mkdir(path.c_str(), 0700) == 0) {
    ::chmod(path.c_str(), 0700);  // the umask may have taken owner bits
  } else if (errno != EEXIST) {
    return refuse(std::string("cannot be created: ") + std::strerror(errno));
  }
  struct stat st {};
  // An existing link at `path` is examined as itself, so it is refused as "is not a folder" rather
  // than followed.
  if (::lstat(path.c_str(), &st) != 0) return refuse(std::string("cannot be examined: ") + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return refuse("is not a folder");
  if (st.st_uid != ::geteuid()) return refuse("belongs to another user");
  // For example, mode 0750 is refused with "(mode 0750)".
  if ((st.st_mode & 077) != 0) return refuse("is open to other users (mode " + ModeText(st.st_mode) + ")");
  return path;
}

std::optional<std::string> SafeRealPath(const std::string& path, std::string* why) {
  const auto refuse = [&](const std::string& folder, const std::string& reason) -> std::optional<std::string> {
    if (why) *why = folder + " " + reason;
    return std::nullopt;
  };
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return refuse(path, std::string("cannot be examined: ") + std::strerror(errno));
  const std::string real = resolved;
  std::free(resolved);
  // From the root down: whoever may rename an entry of a folder can swap what lies below it.
  for (std::size_t end = 1;; end = real.find('/', end + 1)) {
    const std::string folder = real.substr(0, end);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return refuse(folder, std::string("cannot be examined: ") + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return refuse(folder, "is not a folder");
    // Only root or this user may own a folder on the way.
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return refuse(folder, "belongs to another user");
    // Group or other write access passes only with the sticky bit, as on a 1777 /tmp.
    if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0)
      return refuse(folder, "can be changed by other users (mode " + ModeText(st.st_mode) + ")");
    if (end >= real.size()) break;
  }
  return real;
}

bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // Both the size check and the uid must match; a failed getsockopt, as on a socket that is not a
  // Unix socket, gives false.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

}  // namespace plat
