#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/message.h"

namespace plat::msg {

std::unique_ptr<UserLock> UserLock::TryTake(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  const std::optional<std::string> folder = UsableEndpointFolder();
  if (!folder) return nullptr;
  // The file stays: removing it could let a second process lock a new file
  // of the same name while the first still holds the old one.
  const std::string path = *folder + "/" + name + ".held";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<UserLock>(new UserLock(fd));
}

UserLock::~UserLock() { ::close(fd_); }

}  // namespace plat::msg
