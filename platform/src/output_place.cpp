/*
 * Resolves an output path to an open folder descriptor plus the final name, walking one component
 * at a time with openat relative to the folder already opened. A symbolic link is expanded by
 * putting its target's components in front of the ones still to walk, once MayFollowLink approves
 * it; an absolute target restarts the walk at the root. Each descriptor is owned by an Fd, and
 * moving a new one into `folder` closes the old one. On failure errno tells why and false is
 * returned; a refused link is also reported through RefuseWrite.
 */
#include "output_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "write_failure.h"

namespace plat::detail {

void Fd::Reset() {
  if (fd_ >= 0) {
    // close can overwrite errno, so it is saved and restored; an Fd going out of scope during a
    // failure then keeps the errno the caller reports.
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = -1;
}

namespace {

// Counts every link followed in one walk, including links met inside earlier link targets.
constexpr int kMostLinks = 40;  // as the kernel's own limit (ELOOP)

// Empty pieces are dropped, so "a//b/" gives a, b and "/x" gives x; whether the path starts at the
// root is decided by the callers.
std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.emplace_back(path, start, end - start);
    start = end + 1;
  }
  return parts;
}

// The target of the link open (O_PATH | O_NOFOLLOW) as `link`.
bool ReadLink(int link, std::string& target) {
  // readlinkat with an empty name reads the link that the O_PATH descriptor itself refers to. A
  // result that fills the buffer may be cut short, so the buffer doubles (256, 512, ...) and gives
  // ENAMETOOLONG once it has reached 65536.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t got = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (got < 0) return false;
    if (static_cast<std::size_t>(got) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(got));
      return true;
    }
    if (buffer.size() >= 65536) {
      errno = ENAMETOOLONG;
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool OpenFolder(int at, const char* name, Fd& folder, struct stat& st) {
  // `folder` and `st` change only on success, so opening ".." through `folder` itself is allowed
  // and a failure leaves both as they were.
  Fd next(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!next || ::fstat(next.Get(), &st) != 0) return false;
  folder = std::move(next);
  return true;
}

}  // namespace

bool MayFollowLink(const struct stat& link, const struct stat& folder) {
  const bool othersCanWrite =
      (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != ::geteuid() && folder.st_uid != 0);
  // For example, another user's link in a 1777 folder is refused, while the same link in a
  // root-owned 0755 folder is followed.
  return link.st_uid == ::geteuid() || !othersCanWrite;
}

bool FindOutputPlace(const std::string& path, OutputPlace& place) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // "name/" names a folder as surely as "name/." does.
  if (path.back() == '/') {
    errno = EISDIR;
    return false;
  }
  Fd folder;
  struct stat folderStat {};
  // The stat of the starting folder is what MayFollowLink checks for any link found directly in
  // it.
  if (!OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".", folder, folderStat)) return false;
  // The folder as the walk reached it, to name a refused link.
  std::string walked = path.front() == '/' ? "/" : "";
  std::deque<std::string> rest = Components(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (name == "." || name == "..") {
      if (last) {
        errno = EISDIR;
        return false;
      }
      // ".." is opened through the current descriptor, so it reaches the real parent of wherever
      // the walk stands, even after following a link, rather than trimming the text.
      if (name == ".." && !OpenFolder(folder.Get(), "..", folder, folderStat)) return false;
      // `walked` is used only to name a refused link.
      walked += name + "/";
      continue;
    }
    // The entry itself, never what it points to: what is checked is what is used.
    Fd entry(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry) {
      // A missing last component is where the new file will go; a missing folder on the way fails,
      // keeping ENOENT in errno.
      if (errno != ENOENT || !last) return false;
      place.folder = std::move(folder);
      place.folderStat = folderStat;
      place.name = name;
      return true;
    }
    struct stat st {};
    if (::fstat(entry.Get(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      if (!MayFollowLink(st, folderStat)) {
        RefuseWrite(path, "is a link of another user in a folder others can write", EACCES, walked + name);
        return false;
      }
      if (++links > kMostLinks) {
        errno = ELOOP;
        return false;
      }
      std::string target;
      if (!ReadLink(entry.Get(), target)) return false;
      if (target.empty()) {
        errno = ENOENT;
        return false;
      }
      // A target that ends in '/' names a folder, which the file cannot be.
      if (last && target.back() == '/') {
        errno = EISDIR;
        return false;
      }
      std::deque<std::string> parts = Components(target);
      // The target is walked from the folder that holds the link: a link "out" pointing to
      // "dir/f", at the end of the path, leaves rest = dir, f.
      rest.insert(rest.begin(), parts.begin(), parts.end());
      // An absolute target restarts at the root, and the text used for a refusal message starts
      // over with it.
      if (target.front() == '/') {
        if (!OpenFolder(AT_FDCWD, "/", folder, folderStat)) return false;
        walked = "/";
      }
      continue;
    }
    if (last) {
      if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
      }
      place.folder = std::move(folder);
      place.folderStat = folderStat;
      place.name = name;
      return true;
    }
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    // Moving in the entry closes the previous folder; the entry was opened O_PATH, which is enough
    // for the openat calls that follow.
    folder = std::move(entry);
    folderStat = st;
    walked += name + "/";
  }
  // Only "." and ".." components, or a link to such a path.
  errno = EISDIR;
  return false;
}

}  // namespace plat::detail
