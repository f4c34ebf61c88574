// A tiny file system that really fills up: a tmpfs of a given size mounted on
// a fresh folder, where the test may mount one (root, mount allowed). Tests
// that need it skip this variant elsewhere and inject the fault through the
// platform's write seam instead.
#pragma once
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstddef>
#include <string>

#include "scratch_folder.h"

namespace plat::testing {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes) {
    if (scratch_.Path().empty() || !RunningAsRoot()) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = ::mount("tmpfs", scratch_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(scratch_.Path().c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  // The mounted folder, ending in '/'.
  const std::string& Path() const { return scratch_.Path(); }
  std::string operator/(const std::string& name) const { return scratch_ / name; }

  // Makes the whole file system read-only, as a read-only mount is for every user.
  bool RemountReadOnly() const {
    return mounted_ && ::mount("tmpfs", scratch_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  // Fills the file system up to `keepFree` bytes, so that the next write runs out of room.
  void FillLeaving(std::size_t keepFree) const {
    struct statvfs vfs;
    if (::statvfs(scratch_.Path().c_str(), &vfs) != 0) return;
    const std::size_t free = static_cast<std::size_t>(vfs.f_bavail) * vfs.f_frsize;
    if (free > keepFree) WriteBytes(scratch_ / ".filler", std::string(free - keepFree, 'f'));
  }

 private:
  ScratchFolder scratch_;
  bool mounted_ = false;
};

}  // namespace plat::testing
