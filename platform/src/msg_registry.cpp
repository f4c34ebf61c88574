#include "msg_registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/private_folder.h"

namespace plat::msg {

std::string EndpointFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative runtime folder is invalid by the XDG rules and is ignored.
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/brisvane";
  return UntakenPlace("/tmp/brisvane-" + std::to_string(getuid()));
}

namespace registry {
namespace {

std::string NameFor(const std::string& folder, Handle h, const char* ending) {
  char name[16];
  std::snprintf(name, sizeof name, "/%04x", h);
  return folder + name + ending;
}
std::string LockPath(const std::string& folder, Handle h) { return NameFor(folder, h, ".lock"); }
std::string InfoPath(const std::string& folder, Handle h) { return NameFor(folder, h, ".info"); }
std::string InfoTempPath(const std::string& folder, Handle h) { return NameFor(folder, h, ".info.tmp"); }

void RemoveEndpointFiles(const std::string& folder, Handle h) {
  unlink(SocketPath(folder, h).c_str());
  unlink(InfoPath(folder, h).c_str());
  unlink(InfoTempPath(folder, h).c_str());
}

// Locks the handle's lock file exclusively without waiting; -1 when another
// process holds it. The file locked must still be the one at the path, since
// a reclaimer may have removed it between our open and our lock.
int LockExclusive(const std::string& folder, Handle h, bool create) {
  const std::string path = LockPath(folder, h);
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return -1;
  struct stat held, current;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || stat(path.c_str(), &current) != 0 ||
      held.st_dev != current.st_dev || held.st_ino != current.st_ino) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> UsableFolder(std::string* why) { return EnsurePrivateFolder(EndpointFolder(), why); }

std::string SocketPath(const std::string& folder, Handle h) { return NameFor(folder, h, ".sock"); }

std::optional<Claim> ClaimHandle(const std::string& folder) {
  // A random start keeps a just-freed handle from being handed out again at
  // once, so a late message to a dead window does not reach a new one.
  const unsigned start = std::random_device{}() % 0xFFFF;
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    const Handle h = static_cast<Handle>(1 + (start + i) % 0xFFFF);
    const int fd = LockExclusive(folder, h, true);
    if (fd < 0) continue;
    RemoveEndpointFiles(folder, h);
    return Claim{h, fd};
  }
  return std::nullopt;
}

void Release(const std::string& folder, const Claim& claim) {
  RemoveEndpointFiles(folder, claim.handle);
  unlink(LockPath(folder, claim.handle).c_str());
  close(claim.lockFd);
}

bool IsLive(const std::string& folder, Handle h) {
  const int fd = open(LockPath(folder, h).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

void ReclaimIfDead(const std::string& folder, Handle h) {
  const int fd = LockExclusive(folder, h, false);
  if (fd < 0) {
    // No lock file at all: whatever files are left have no owner to protect
    // only if nobody claims the handle meanwhile, so take the lock first.
    if (access(LockPath(folder, h).c_str(), F_OK) != 0 && errno == ENOENT) {
      const int created = LockExclusive(folder, h, true);
      if (created >= 0) Release(folder, Claim{h, created});
    }
    return;
  }
  Release(folder, Claim{h, fd});
}

bool WriteInfo(const std::string& folder, Handle h, const std::string& className, const std::string& title) {
  const std::string temp = InfoTempPath(folder, h);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::string text = className;
  text.push_back('\0');
  text += title;
  text.push_back('\0');
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = close(fd) == 0 && ok;
  return ok && rename(temp.c_str(), InfoPath(folder, h).c_str()) == 0;
}

std::optional<Info> ReadInfo(const std::string& folder, Handle h) {
  const int fd = open(InfoPath(folder, h).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[512];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0 && text.size() < (1u << 20)) text.append(chunk, n);
  close(fd);
  const std::size_t classEnd = text.find('\0');
  if (classEnd == std::string::npos || text.empty() || text.back() != '\0') return std::nullopt;
  Info info;
  info.className = text.substr(0, classEnd);
  info.title = text.substr(classEnd + 1, text.size() - classEnd - 2);
  return info;
}

std::vector<Handle> ListedHandles(const std::string& folder) {
  std::vector<Handle> handles;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return handles;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() != 9 || name.substr(4) != ".info") continue;
    unsigned value = 0;
    for (const char c : name.substr(0, 4)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      value = digit < 0 ? 0x10000 : value * 16 + digit;
    }
    if (value >= 1 && value <= 0xFFFF) handles.push_back(static_cast<Handle>(value));
  }
  closedir(dir);
  return handles;
}

}  // namespace registry
}  // namespace plat::msg
