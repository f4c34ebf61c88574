#include "unique_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/paths.h"

namespace plat::detail {

int OpenUniqueFile(std::string_view folder, std::string (*makeName)(unsigned counter, void* ctx),
                   void* ctx, unsigned maxTries, std::string& path, mode_t mode) {
  const std::string base = folder.empty() ? std::string() : WithTrailingSlash(folder);
  for (unsigned counter = 1; counter <= maxTries; ++counter) {
    std::string candidate = base + makeName(counter, ctx);
    // The default 0666 leaves the final mode to the umask, as for any new file the user creates.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      path = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace plat::detail
