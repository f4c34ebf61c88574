#include "platform/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/marked_folder.h"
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

}  // namespace

ScopedTempFolder::ScopedTempFolder() {
  const auto base = TempFolder(&error_);
  if (!base) return;
  // The run folders of IDEs that were killed, and the scratch folders of killed tools.
  SweepAbandonedFolders(*base);
  MarkedFolder folder(*base, kRunPrefix, &error_);
  if (!folder.Ready()) return;
  folder_ = std::move(folder);
  if (const char* old = std::getenv("TMP")) savedTmp_ = old;
  ::setenv("TMP", folder_.Path().substr(0, folder_.Path().size() - 1).c_str(), 1);
}

ScopedTempFolder::~ScopedTempFolder() {
  if (!folder_.Ready()) return;
  if (savedTmp_) ::setenv("TMP", savedTmp_->c_str(), 1);
  else ::unsetenv("TMP");
  folder_.Remove();
}

}  // namespace plat
