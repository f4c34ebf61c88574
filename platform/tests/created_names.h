// The names of the files a piece of code creates in a folder, even those it
// removes before it returns: for tests that temporary names cannot be foreseen.
#pragma once
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace plat::testing {

// Runs `work` and returns the names created directly in `folder` meanwhile, in order.
template <typename Work>
std::vector<std::string> CreatedNames(const std::string& folder, Work&& work) {
  std::vector<std::string> names;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), IN_CREATE) < 0) {
    if (fd >= 0) ::close(fd);
    work();
    return {"<inotify unavailable>"};
  }
  work();
  // The events are queued by the time the calls that made the files return.
  alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0) names.emplace_back(event->name);
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return names;
}

}  // namespace plat::testing
