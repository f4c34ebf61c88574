#include "unique_file.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "platform/paths.h"

namespace plat::detail {

// 64 bits another user cannot guess: from the kernel's generator, else
// (a system without it) from the clock, the process and a counter, which
// still never repeat within the process.
std::string RandomHex() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    value = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
            (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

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

int OpenRandomFile(std::string_view folder, std::string_view prefix, std::string_view suffix, std::string& path) {
  struct Affixes {
    std::string_view prefix, suffix;
  } affixes{prefix, suffix};
  const auto makeName = [](unsigned, void* ctx) {
    const auto* a = static_cast<const Affixes*>(ctx);
    return std::string(a->prefix) + RandomHex() + std::string(a->suffix);
  };
  // 16 names of 64 random bits each: only a folder that takes no file fails them all.
  return OpenUniqueFile(folder, makeName, &affixes, 16, path, 0600);
}

}  // namespace plat::detail
