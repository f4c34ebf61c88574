// save_bench: times whole-file saves (plat::WriteFileAtomic) in an empty
// folder and in a folder of many files. A process lists a folder for the
// siblings killed saves left only at its first save there, so the later saves
// of a process cost the same in both folders; the listing alone is timed too,
// as the cost each save paid when every save listed its folder.
//   save_bench [--files N] [--saves N] [--folder DIR]
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/binio.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Save(const std::string& path, const std::string& text) {
  if (!plat::WriteFileAtomic(path, std::string_view(text), plat::Flush::kNone)) {
    std::fprintf(stderr, "save_bench: cannot save %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
}

double ListingMs(const std::string& folder) {
  const auto start = Clock::now();
  DIR* entries = ::opendir(folder.c_str());
  std::size_t n = 0;
  while (entries && ::readdir(entries)) ++n;
  if (entries) ::closedir(entries);
  return MsSince(start);
}

struct Times {
  double first;       // the first save in the folder: it lists the folder
  double sameFile;    // each later save of one file
  double otherFiles;  // each later save of another file of the folder
};

Times TimeSaves(const std::string& folder, int saves) {
  const std::string text(4096, 'x');
  Times t{};
  auto start = Clock::now();
  Save(folder + "/prog.C", text);
  t.first = MsSince(start);
  start = Clock::now();
  for (int i = 0; i < saves; ++i) Save(folder + "/prog.C", text);
  t.sameFile = MsSince(start) / saves;
  start = Clock::now();
  for (int i = 0; i < saves; ++i) Save(folder + "/file" + std::to_string(i % 50) + ".map", text);
  t.otherFiles = MsSince(start) / saves;
  return t;
}

void Print(const char* what, const Times& t) {
  std::printf("%-26s first save %8.2f ms, then %6.3f ms a save of the same file, %6.3f ms of others\n", what, t.first,
              t.sameFile, t.otherFiles);
}

}  // namespace

int main(int argc, char** argv) {
  long files = 200000;
  int saves = 200;
  std::string parent = std::filesystem::temp_directory_path().string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--files") == 0) files = std::max(0L, std::atol(argv[i + 1]));
    else if (std::strcmp(argv[i], "--saves") == 0) saves = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--folder") == 0) parent = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: save_bench [--files N] [--saves N] [--folder DIR]\n");
      return 2;
    }
  }
  std::string root = parent + "/save-bench-XXXXXX";
  if (!::mkdtemp(root.data())) {
    std::fprintf(stderr, "save_bench: no folder in %s: %s\n", parent.c_str(), std::strerror(errno));
    return 1;
  }
  const std::string empty = root + "/empty", large = root + "/large";
  std::filesystem::create_directory(empty);
  std::filesystem::create_directory(large);
  std::printf("making %ld files in %s ...\n", files, large.c_str());
  for (long i = 0; i < files; ++i) {
    const std::string name = large + "/f" + std::to_string(i) + ".brb";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "save_bench: cannot make %s: %s\n", name.c_str(), std::strerror(errno));
      return 1;
    }
    ::close(fd);
  }
  std::printf("%d saves of each kind, 4,096 bytes each, not waited on to reach the disk\n", saves);
  const std::size_t listingsBefore = plat::SiblingFolderListings();
  Print("empty folder:", TimeSaves(empty, saves));
  Print(("folder of " + std::to_string(files) + " files:").c_str(), TimeSaves(large, saves));
  std::printf("listing the large folder alone: %.2f ms (what every save cost when each save listed its folder)\n",
              ListingMs(large));
  std::printf("folder listings for stale siblings: %zu for %d saves in 2 folders\n",
              plat::SiblingFolderListings() - listingsBefore, 4 * saves + 2);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
