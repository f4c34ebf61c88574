#include "platform/scratch_files.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>

#include "platform/marked_folder.h"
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
  // The files first, then the folders they emptied, in whatever order the list holds them.
  for (StopEntry* e = stopList.load(); e != nullptr; e = e->next)
    if (char* path = e->path.load()) unlink(path);
  for (StopEntry* e = stopList.load(); e != nullptr; e = e->next)
    if (char* path = e->path.load()) rmdir(path);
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
constexpr char kScratchFolderPrefix[] = "scratch-";

// This process's scratch folder in one temporary folder, with the number of
// its files that are still there; it goes with the last of them.
struct ScratchPlace {
  std::string base;  // the temporary folder, ending in '/'
  MarkedFolder folder;
  std::size_t files = 0;
};
std::mutex placesMutex;
// Never destroyed: a child forked from this process must not remove the folders when it exits.
std::list<ScratchPlace>& places = *new std::list<ScratchPlace>;

std::string FolderName(const MarkedFolder& folder) { return folder.Path().substr(0, folder.Path().size() - 1); }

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
  std::lock_guard lock(placesMutex);
  const std::string base = WithTrailingSlash(folder);
  auto place = std::find_if(places.begin(), places.end(), [&](const ScratchPlace& p) { return p.base == base; });
  if (place == places.end()) {
    MarkedFolder made(base, kScratchFolderPrefix, why);
    if (!made.Ready()) return std::nullopt;
    RemoveOnStop(FolderName(made));
    RemoveOnStop(made.MarkPath());
    place = places.insert(places.end(), ScratchPlace{base, std::move(made), 0});
  }
  std::string path;
  const int fd = detail::OpenRandomFile(place->folder.Path(), prefix, kScratchSuffix, path);
  if (fd < 0) {
    const int failure = errno;
    if (why) *why = place->folder.Path() + std::string(prefix) + "... cannot be created: " + std::strerror(failure);
    errno = failure;
    return std::nullopt;
  }
  ::close(fd);
  ++place->files;
  RemoveOnStop(path);
  return path;
}

void RemoveScratchFile(const std::string& path) {
  std::remove(path.c_str());
  ForgetOnStop(path);
  std::lock_guard lock(placesMutex);
  for (auto place = places.begin(); place != places.end(); ++place) {
    const std::string& inside = place->folder.Path();
    if (!path.starts_with(inside) || path.find('/', inside.size()) != std::string::npos) continue;
    if (place->files > 0 && --place->files == 0) {
      ForgetOnStop(place->folder.MarkPath());
      ForgetOnStop(FolderName(place->folder));
      places.erase(place);  // and with it the folder
    }
    return;
  }
}

}  // namespace plat
