#include "platform/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/message.h"
#include "platform/paths.h"
#include "platform/private_folder.h"
#include "unique_file.h"

namespace plat {

std::optional<std::string> TempFolder(std::string* why) {
  const char* tmp = std::getenv("TMP");
  struct stat st {};
  if (tmp && *tmp && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) {
    // A TMP where another user could move our folder away and put theirs in
    // its place after the check is passed over, as a missing TMP is.
    if (const auto real = SafeRealPath(tmp); real && ::stat(real->c_str(), &st) == 0) {
      if (st.st_uid == ::geteuid() && (st.st_mode & 022) == 0) return WithTrailingSlash(*real);
      // Others can write there: fixed names are only ever used in a folder of ours.
      const auto own =
          EnsurePrivateFolder(UntakenPlace(WithTrailingSlash(*real) + "brisvane-" + std::to_string(::getuid())), why);
      if (!own) return std::nullopt;
      return *own + '/';
    }
  }
  const auto endpoints = EnsurePrivateFolder(msg::EndpointFolder(), why);
  if (!endpoints || !SafeRealPath(*endpoints, why)) return std::nullopt;
  const auto own = EnsurePrivateFolder(*endpoints + "/tmp", why);
  if (!own) return std::nullopt;
  return *own + '/';
}

std::optional<std::string> CreateTempFile(std::string_view prefix, std::string_view suffix, std::string* why) {
  const auto folder = TempFolder(why);
  if (!folder) return std::nullopt;
  std::string path;
  const int fd = detail::OpenRandomFile(*folder, prefix, suffix, path);
  if (fd < 0) {
    if (why)
      *why = errno == EEXIST ? *folder + " holds every name tried"
                             : *folder + std::string(prefix) + "... cannot be created: " + std::strerror(errno);
    return std::nullopt;
  }
  ::close(fd);
  return path;
}

namespace {

constexpr char kRunPrefix[] = "run-";

// The run folders in `base` that no process holds: each run keeps its folder
// locked while it lasts, and the lock goes with the process that held it.
// The lock is taken here before anything is removed, so a run that is just
// making its folder either holds it already or finds it gone and makes another.
void RemoveAbandonedRunFolders(const std::string& base) {
  DIR* entries = ::opendir(base.c_str());
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strncmp(entry->d_name, kRunPrefix, sizeof kRunPrefix - 1) != 0) continue;
    const int folder = ::openat(::dirfd(entries), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat st {};
    if (::fstat(folder, &st) == 0 && st.st_uid == ::geteuid() && ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ec;
      std::filesystem::remove_all(base + entry->d_name, ec);  // links inside are removed, never followed
    }
    ::close(folder);  // and with it the lock
  }
  ::closedir(entries);
}

// True while `path` is still the folder open as `folder`.
bool StillThere(const std::string& path, int folder) {
  struct stat named {}, held {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(folder, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino && held.st_nlink > 0;
}

}  // namespace

ScopedTempFolder::ScopedTempFolder() {
  const auto base = TempFolder(&error_);
  if (!base) return;
  RemoveAbandonedRunFolders(*base);
  std::string pattern;
  for (int tries = 0; lock_ < 0; ++tries) {
    pattern = *base + kRunPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error_ = *base + " cannot hold a new folder: " + std::strerror(errno);
      return;
    }
    const int folder = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0 && ::flock(folder, LOCK_EX) == 0 && StillThere(pattern, folder)) {
      lock_ = folder;
      break;
    }
    // Another run's clean-up took the folder before the lock: it makes no difference which one we use.
    const int failure = errno;
    if (folder >= 0) ::close(folder);
    if (tries == 7) {
      error_ = pattern + " cannot be held: " + std::strerror(failure);
      return;
    }
  }
  path_ = pattern + '/';
  if (const char* old = std::getenv("TMP")) savedTmp_ = old;
  ::setenv("TMP", pattern.c_str(), 1);
}

ScopedTempFolder::~ScopedTempFolder() {
  if (path_.empty()) return;
  if (savedTmp_) ::setenv("TMP", savedTmp_->c_str(), 1);
  else ::unsetenv("TMP");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);  // links inside are removed, never followed
  ::close(lock_);
}

}  // namespace plat
