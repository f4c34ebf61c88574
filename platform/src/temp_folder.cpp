#include "platform/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/message.h"
#include "platform/paths.h"
#include "platform/private_folder.h"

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
      const auto own = EnsurePrivateFolder(WithTrailingSlash(*real) + "brisvane-" + std::to_string(::getuid()), why);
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

ScopedTempFolder::ScopedTempFolder() {
  const auto base = TempFolder(&error_);
  if (!base) return;
  std::string pattern = *base + "run-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error_ = *base + " cannot hold a new folder: " + std::strerror(errno);
    return;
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
}

}  // namespace plat
