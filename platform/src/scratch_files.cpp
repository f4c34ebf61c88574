#include "platform/scratch_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "unique_file.h"

namespace plat {
namespace {

// The paths as the signal handler sees them: a list that only grows at its
// head; a path taken off it is cleared in place, so the handler never meets freed text.
struct StopEntry {
  std::atomic<char*> path;
  StopEntry* next;
};
std::atomic<StopEntry*> stopList{nullptr};

extern "C" void RemoveListedAndStop(int signalNumber) {
  for (StopEntry* e = stopList.load(); e != nullptr; e = e->next)
    if (char* path = e->path.load()) unlink(path);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void CatchStopSignals() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = RemoveListedAndStop;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
    return true;
  }();
  (void)installed;
}

constexpr std::string_view kScratchSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;  // as OpenRandomFile names a file

std::string OwnPrefix(std::string_view prefix) { return std::string(prefix) + std::to_string(getpid()) + "-"; }

}  // namespace

void RemoveOnStop(const std::string& path) {
  CatchStopSignals();
  char* copy = strdup(path.c_str());
  // An entry cleared by ForgetOnStop is taken again, so the list stays as long
  // as the most paths listed at once, not as every path a long run ever listed.
  for (StopEntry* e = stopList.load(); e != nullptr; e = e->next) {
    char* empty = nullptr;
    if (e->path.compare_exchange_strong(empty, copy)) return;
  }
  auto* entry = new StopEntry{copy, stopList.load()};
  while (!stopList.compare_exchange_weak(entry->next, entry)) {
  }
}

std::size_t StopListEntries() {
  std::size_t n = 0;
  for (StopEntry* e = stopList.load(); e != nullptr; e = e->next) ++n;
  return n;
}

void ForgetOnStop(const std::string& path) {
  for (StopEntry* e = stopList.load(); e != nullptr; e = e->next) {
    char* listed = e->path.load();
    if (listed != nullptr && path == listed && e->path.compare_exchange_strong(listed, nullptr)) std::free(listed);
  }
}

std::optional<std::string> CreateScratchFile(std::string_view folder, std::string_view prefix, std::string* why) {
  std::string path;
  const int fd = detail::OpenRandomFile(folder, OwnPrefix(prefix), kScratchSuffix, path);
  if (fd < 0) {
    const int failure = errno;
    if (why) *why = WithTrailingSlash(folder) + std::string(prefix) + "... cannot be created: " + std::strerror(failure);
    errno = failure;
    return std::nullopt;
  }
  ::close(fd);
  RemoveOnStop(path);
  return path;
}

void RemoveScratchFile(const std::string& path) {
  std::remove(path.c_str());
  ForgetOnStop(path);
}

void SweepOrphanedScratchFiles(std::string_view folder, std::string_view prefix) {
  SweepOrphanedScratchFiles(folder, [prefix](std::string_view p) { return p == prefix; });
}

void SweepOrphanedScratchFiles(std::string_view folder, const std::function<bool(std::string_view prefix)>& ours) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(std::string(folder), ec), end; !ec && it != end; it.increment(ec)) {
    // "<prefix><pid>-<random>.tmp", read from its end: the random digits, the
    // process id, and before it the prefix.
    const std::string name = it->path().filename().string();
    std::string_view rest = name;
    if (rest.size() <= kScratchSuffix.size() + kRandomDigits + 1 || !rest.ends_with(kScratchSuffix)) continue;
    rest.remove_suffix(kScratchSuffix.size());
    const std::string_view random = rest.substr(rest.size() - kRandomDigits);
    rest.remove_suffix(kRandomDigits);
    if (random.find_first_not_of("0123456789abcdef") != std::string_view::npos || !rest.ends_with('-')) continue;
    rest.remove_suffix(1);
    const std::size_t digits = rest.size() - (rest.find_last_not_of("0123456789") + 1);
    if (digits == 0 || digits > 9 || !ours(rest.substr(0, rest.size() - digits))) continue;
    const long pid = std::strtol(std::string(rest.substr(rest.size() - digits)).c_str(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace plat
