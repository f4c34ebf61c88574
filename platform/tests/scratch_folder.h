// A fresh folder per test, removed with everything in it afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace plat::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bris-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, ending in '/'.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in a folder, for checking that no temporary file was left behind.
inline std::size_t EntryCount(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Permission bits do not stop root, so tests of them need an ordinary user.
inline bool RunningAsRoot() { return ::geteuid() == 0; }

// The forms in which a folder that should be the user's own can be found when
// another local user made it first: open to everyone, or theirs.
struct ForeignFolder {
  const char* what;
  mode_t mode;
  bool otherOwner;
};
inline constexpr ForeignFolder kForeignFolders[] = {{"open to everyone", 0777, false}, {"another user's", 0700, true}};
// Gives `folder` that form; false (saying so) where only root could, and this is not root.
inline bool MakeForeign(const std::string& folder, const ForeignFolder& form) {
  if (form.otherOwner && !RunningAsRoot()) {
    std::printf("skipped: only root can give a folder to another user\n");
    return false;
  }
  return ::chmod(folder.c_str(), form.mode) == 0 && (!form.otherOwner || ::chown(folder.c_str(), 65534, 65534) == 0);
}

}  // namespace plat::testing
