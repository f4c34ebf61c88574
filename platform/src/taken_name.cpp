#include "platform/private_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "name_digest.h"
#include "record_folder.h"

namespace plat {

std::optional<std::string> detail::RecordFolder(bool make) {
  std::string cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    cache = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* entry = ::getpwuid(::geteuid());
      home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return std::nullopt;
    cache = std::string(home) + "/.cache";
  }
  if (make) ::mkdir(cache.c_str(), 0700);
  const auto safe = SafeRealPath(cache);
  if (!safe) return std::nullopt;
  const std::string folder = *safe + "/Brisvane";
  if (make) return EnsurePrivateFolder(folder);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return std::nullopt;
  return folder;
}

namespace {

using detail::RecordFolder;

// One record per name and machine: a home shared between machines meets a /tmp of each.
std::string RecordName(const std::string& foreseeable) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  for (char* c = host; *c; ++c)
    if (*c == '/') *c = '_';
  char name[300];
  std::snprintf(name, sizeof name, "place-%s-%016llx", host,
                static_cast<unsigned long long>(detail::NameDigest(foreseeable)));
  return name;
}

// A folder this user made under the name with an ending, closed to everyone else.
bool IsOurStandIn(const std::string& foreseeable, const std::string& path) {
  if (path.compare(0, foreseeable.size() + 1, foreseeable + ".") != 0) return false;
  if (path.find('/', foreseeable.size()) != std::string::npos) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::optional<std::string> ReadRecord(const std::string& record) {
  char target[4096];
  const ssize_t got = ::readlink(record.c_str(), target, sizeof target - 1);
  if (got <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(got));
}

// The folder the record names when it is still ours: where this user's programs meet.
std::optional<std::string> RecordedStandIn(const std::string& foreseeable) {
  const auto folder = RecordFolder(false);
  if (!folder) return std::nullopt;
  auto found = ReadRecord(*folder + "/" + RecordName(foreseeable));
  if (!found || !IsOurStandIn(foreseeable, *found)) return std::nullopt;
  return found;
}

// Under the record's lock: the folder it names when that is still ours, else a new one it then names.
std::optional<std::string> FindOrMakeStandIn(const std::string& foreseeable) {
  const auto folder = RecordFolder(true);
  if (!folder) return std::nullopt;
  const std::string record = *folder + "/" + RecordName(foreseeable);
  const int lock = ::open((record + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return std::nullopt;
  std::optional<std::string> found;
  if (::flock(lock, LOCK_EX) == 0) {
    found = ReadRecord(record);
    if (!found || !IsOurStandIn(foreseeable, *found)) {
      found.reset();
      std::string made = foreseeable + ".XXXXXX";
      const std::string next = record + ".new";
      ::unlink(next.c_str());
      if (::mkdtemp(made.data()) && ::symlink(made.c_str(), next.c_str()) == 0 &&
          ::rename(next.c_str(), record.c_str()) == 0)
        found = made;
    }
  }
  ::close(lock);  // and with it the lock
  return found;
}

}  // namespace

bool TakenByAnotherUser(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && st.st_uid != ::geteuid();
}

std::string UntakenPlace(const std::string& foreseeable) {
  // Each program asks once; the answer holds while the folder is still ours.
  static std::mutex mutex;
  static std::string known, knownFor;
  std::lock_guard hold(mutex);
  if (knownFor == foreseeable && IsOurStandIn(foreseeable, known)) return known;
  // Where this user's programs met before holds, whatever became of the
  // foreseeable name since: a program that took that name now would part from them.
  auto found = RecordedStandIn(foreseeable);
  if (!found) {
    if (!TakenByAnotherUser(foreseeable)) return foreseeable;
    found = FindOrMakeStandIn(foreseeable);
  }
  if (!found) return foreseeable;
  known = *found;
  knownFor = foreseeable;
  return known;
}

}  // namespace plat
