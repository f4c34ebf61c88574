#include "platform/marked_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/paths.h"

namespace plat {
namespace {

// The mark's name holds the folder's device and inode: a copy of the folder,
// or a folder the user makes later, has other ones.
std::string MarkName(const struct stat& folder) {
  char name[64];
  std::snprintf(name, sizeof name, ".brisvane-mark-%jx-%jx", static_cast<std::uintmax_t>(folder.st_dev),
                static_cast<std::uintmax_t>(folder.st_ino));
  return name;
}

bool Lock(int fd, bool wait) {
  int done;
  while ((done = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
  }
  return done == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True while `path` (no '/' at its end) still names the folder open as `folder`.
bool StillNames(const std::string& path, int folder) {
  struct stat named {}, held {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(folder, &held) == 0 && SameFile(named, held) &&
         held.st_nlink > 0;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Removes what the folder open as `folder` holds, but the entry `keep`; links are removed, never followed.
void RemoveContents(int folder, const std::string& keep) {
  for (const std::string& name : NamesInFolder(folder)) {
    if (name == keep || ::unlinkat(folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    RemoveContents(inner, {});
    ::close(inner);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

// Removes a folder whose mark this process holds locked. The mark goes last,
// so that a removal cut short leaves a folder the next sweep still knows.
void RemoveHeld(int folder, const std::string& markName, const std::string& path) {
  RemoveContents(folder, markName);
  ::unlinkat(folder, markName.c_str(), 0);
  if (StillNames(path, folder)) ::rmdir(path.c_str());
}

}  // namespace

MarkedFolder::MarkedFolder(const std::string& base, std::string_view prefix, std::string* why) {
  const std::string start = WithTrailingSlash(base) + std::string(prefix);
  int failure = 0;
  for (int tries = 0; tries < 8; ++tries) {
    std::string pattern = start + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      failure = errno;
      break;
    }
    const int folder = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    std::string name;
    int mark = -1;
    if (folder >= 0 && ::fstat(folder, &st) == 0) {
      name = MarkName(st);
      mark = ::openat(folder, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    // A sweep may take the folder between its mark and the lock: it is then
    // gone, and another is made.
    struct stat marked {};
    if (mark >= 0 && Lock(mark, true) && ::fstat(mark, &marked) == 0 && marked.st_nlink > 0 &&
        StillNames(pattern, folder)) {
      path_ = pattern + '/';
      markPath_ = path_ + name;
      folder_ = folder;
      mark_ = mark;
      return;
    }
    failure = errno;
    if (mark >= 0) {
      ::unlinkat(folder, name.c_str(), 0);
      ::close(mark);
    }
    if (folder >= 0) {
      if (StillNames(pattern, folder)) ::rmdir(pattern.c_str());
      ::close(folder);
    }
  }
  if (why) *why = start + "... cannot be created: " + std::strerror(failure);
}

MarkedFolder::MarkedFolder(MarkedFolder&& other) noexcept
    : path_(std::move(other.path_)),
      markPath_(std::move(other.markPath_)),
      folder_(std::exchange(other.folder_, -1)),
      mark_(std::exchange(other.mark_, -1)) {}

MarkedFolder& MarkedFolder::operator=(MarkedFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    markPath_ = std::move(other.markPath_);
    folder_ = std::exchange(other.folder_, -1);
    mark_ = std::exchange(other.mark_, -1);
  }
  return *this;
}

void MarkedFolder::Remove() {
  if (folder_ < 0) return;
  RemoveHeld(folder_, markPath_.substr(path_.size()), WithoutTrailingSlash(path_));
  ::close(folder_);
  ::close(mark_);  // and with it the lock
  folder_ = mark_ = -1;
  path_.clear();
  markPath_.clear();
}

void SweepAbandonedFolders(const std::string& base) {
  const std::string parent = WithTrailingSlash(base);
  const int entries = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (entries < 0) return;
  for (const std::string& name : NamesInFolder(entries)) {
    const int folder = ::openat(entries, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat st {};
    if (::fstat(folder, &st) == 0 && st.st_uid == ::geteuid()) {
      const std::string markName = MarkName(st);
      const int mark = ::openat(folder, markName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat marked {};
      // Taken only unheld, and only while the mark is still there: its owner may have removed the folder meanwhile.
      if (mark >= 0 && ::fstat(mark, &marked) == 0 && S_ISREG(marked.st_mode) && marked.st_uid == ::geteuid() &&
          Lock(mark, false) && ::fstat(mark, &marked) == 0 && marked.st_nlink > 0)
        RemoveHeld(folder, markName, parent + name);
      if (mark >= 0) ::close(mark);
    }
    ::close(folder);
  }
  ::close(entries);
}

}  // namespace plat
