// Where a file that a program writes lands: the folder that holds it, open,
// and its name there, with symbolic links on the way followed only where
// nobody else could have planted them.
#pragma once
#include <sys/stat.h>

#include <string>

namespace plat::detail {

// A descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

struct OutputPlace {
  Fd folder;               // the folder that holds the file (O_PATH)
  struct stat folderStat;  // of that folder
  std::string name;        // the file's name in it; it may not exist yet
};

// True when a link owned as `link` says, lying in the folder `folder`, is
// followed: the link is this user's, or nobody but this user or root can
// write the folder. Any other user's link in a folder that user (or anybody
// else) can write may have been planted there to turn this user's write
// against a file of theirs: a sticky /tmp, a 0777 folder another user made,
// that user's own folder.
bool MayFollowLink(const struct stat& link, const struct stat& folder);

// Walks `path` component by component from the root or the current folder,
// each through the descriptor of the folder before it, so that nothing can be
// swapped in between: a link is followed only when MayFollowLink allows it
// (else EACCES, with a refusal naming the link), at most 40 of them (else ELOOP). A path that names a folder
// gives EISDIR; a missing folder on the way, ENOENT. On success `place` holds
// the folder and the name the bytes go to: a link at the name leads to its
// target, so the link stays a link.
bool FindOutputPlace(const std::string& path, OutputPlace& place);

}  // namespace plat::detail
