// Whole-file replacement through a temporary sibling, and the opening of
// files written as they go, both at the place FindOutputPlace finds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "output_place.h"
#include "platform/binio.h"

namespace plat {
namespace {

// Bytes AtomicFile may still write before the test seam makes it fail; -1 for no limit.
std::atomic<long long> writeBudget{-1};
std::atomic<bool> unnamedSiblings{true};

// Takes up to n bytes of the seam's budget; fewer when the budget runs out.
std::size_t Budgeted(std::size_t n) {
  long long left = writeBudget.load();
  while (left >= 0) {
    const long long take = std::min<long long>(left, static_cast<long long>(n));
    if (writeBudget.compare_exchange_weak(left, left - take)) return static_cast<std::size_t>(take);
  }
  return n;
}

bool WriteRaw(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  const std::size_t allowed = Budgeted(n);
  if (allowed == n) return WriteRaw(fd, p, n);
  // What fits is written, as on a disk that fills up in the middle of a write.
  WriteRaw(fd, p, allowed);
  errno = ENOSPC;
  return false;
}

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

std::string SiblingName(const std::string& base) { return "." + base + "." + RandomHex() + ".new"; }

// Gives a sibling of `base` a name nobody can foresee: `claim` takes a
// candidate exclusively, failing with EEXIST when it is taken, and up to 16
// candidates are tried. On success `temp` holds the name; else errno says why.
template <class Claim>
bool ClaimSiblingName(const std::string& base, std::string& temp, Claim claim) {
  for (int tries = 0; tries < 16; ++tries) {
    std::string candidate = SiblingName(base);
    if (claim(candidate)) {
      temp = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// The file a sibling name belongs to: "." base "." hex digits ".new" (the
// decimal counters of earlier versions are hex digits too); empty for any
// other name.
std::string_view SiblingBase(std::string_view name) {
  constexpr std::string_view kEnd = ".new";
  if (name.size() <= 1 + kEnd.size() || name[0] != '.' || !name.ends_with(kEnd)) return {};
  const std::string_view middle = name.substr(1, name.size() - 1 - kEnd.size());
  const std::size_t dot = middle.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == middle.size()) return {};
  const std::string_view counter = middle.substr(dot + 1);
  if (counter.find_first_not_of("0123456789abcdef") != std::string_view::npos) return {};
  return middle.substr(0, dot);
}

// When this program started, by the coarse clock that stamps files: every
// sibling a save of this process makes is at least as new.
const timespec kStartTime = [] {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}();

// A sibling this user's save left before this program started: a save running
// in another program writes its sibling after it started, and a sibling of
// another user or a link is never touched.
bool IsStale(int folder, const char* name) {
  struct stat st;
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  return st.st_mtim.tv_sec < kStartTime.tv_sec ||
         (st.st_mtim.tv_sec == kStartTime.tv_sec && st.st_mtim.tv_nsec < kStartTime.tv_nsec);
}

// The folders this process has listed for stale siblings, each with the stale
// siblings found there and not yet removed. A folder is listed once: every
// stale sibling is older than this process, so it was there to be found then.
// A folder made after another was removed may get its inode number: its
// time of birth, where the file system keeps one, tells the two apart.
struct FolderKey {
  dev_t device;
  ino_t inode;
  std::int64_t birthSeconds;
  std::uint32_t birthNanoseconds;
  auto operator<=>(const FolderKey&) const = default;
};
FolderKey KeyOf(int folder, const struct stat& folderStat) {
  FolderKey key{folderStat.st_dev, folderStat.st_ino, 0, 0};
  struct statx sx {};
  if (::statx(folder, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    key.birthSeconds = sx.stx_btime.tv_sec;
    key.birthNanoseconds = sx.stx_btime.tv_nsec;
  }
  return key;
}
struct Sweeps {
  std::mutex mutex;
  std::map<FolderKey, std::vector<std::string>> stale;
  std::size_t listings = 0;
};
Sweeps& TheSweeps() {
  // Destroyed with the program, or with the library that holds this code when it is unloaded.
  static Sweeps sweeps;
  return sweeps;
}

std::vector<std::string> ListStaleSiblings(int folder) {
  std::vector<std::string> found;
  const int dir = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return found;
  DIR* entries = ::fdopendir(dir);
  if (!entries) {
    ::close(dir);
    return found;
  }
  while (const dirent* entry = ::readdir(entries))
    if (!SiblingBase(entry->d_name).empty() && IsStale(folder, entry->d_name)) found.emplace_back(entry->d_name);
  ::closedir(entries);
  return found;
}

// Siblings of `base` that this user's saves killed before this program started
// would stay for good; they go at the file's next save.
void RemoveStaleSiblings(int folder, const struct stat& folderStat, const std::string& base) {
  Sweeps& sweeps = TheSweeps();
  std::lock_guard lock(sweeps.mutex);
  auto [entry, firstSave] = sweeps.stale.try_emplace(KeyOf(folder, folderStat));
  if (firstSave) {
    ++sweeps.listings;
    entry->second = ListStaleSiblings(folder);
  }
  std::erase_if(entry->second, [&](const std::string& name) {
    if (SiblingBase(name) != base) return false;
    if (IsStale(folder, name.c_str())) ::unlinkat(folder, name.c_str(), 0);
    return true;
  });
}

// The mode a new file gets: 0666 less the umask, read without setting it,
// which would race with files other threads create.
mode_t NewFileMode() {
  mode_t mask = 077;  // unknown: the file stays its owner's
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// A file without a name is given one through /proc; without /proc, siblings are named from the start.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// The sibling, open for writing and closed to others from the start (whoever
// opens a file keeps what its mode allowed then): without a name where the
// file system allows it, so that a killed save leaves nothing behind; else
// under a name nobody can foresee, created exclusively. `temp` gets the name,
// or stays empty.
int OpenSibling(int folder, const std::string& base, std::string& temp) {
  temp.clear();
  if (unnamedSiblings.load() && CanNameUnnamedFiles()) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
  }
  int fd = -1;
  ClaimSiblingName(base, temp, [&](const std::string& name) {
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0;
  });
  return fd;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) {
  detail::OutputPlace place;
  if (!detail::FindOutputPlace(path, place)) return;
  const int folder = place.folder.Get();
  struct stat old;
  existed_ = ::fstatat(folder, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed_) {
    if (!S_ISREG(old.st_mode)) {
      errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
      return;
    }
    // A read-only file stays as it is, although its folder would allow the rename.
    if (::faccessat(folder, place.name.c_str(), W_OK, 0) != 0) return;
    mode_ = old.st_mode & 07777;
    uid_ = old.st_uid;
    gid_ = old.st_gid;
  } else {
    mode_ = NewFileMode();
  }
  RemoveStaleSiblings(folder, place.folderStat, place.name);
  fd_ = OpenSibling(folder, place.name, temp_);
  if (fd_ < 0) return;
  folder_ = place.folder.Release();
  name_ = std::move(place.name);
}

AtomicFile::~AtomicFile() {
  const int saved = errno;
  Discard();
  if (folder_ >= 0) ::close(folder_);
  errno = saved;
}

void AtomicFile::Discard() {
  if (fd_ < 0) return;
  const int saved = errno;
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  ::close(fd_);
  if (!temp_.empty()) ::unlinkat(folder_, temp_.c_str(), 0);
  temp_.clear();
  fd_ = -1;
  errno = saved;
}

bool AtomicFile::Write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) return false;
  if (WriteAll(fd_, data.data(), data.size())) return true;
  Discard();
  return false;
}

std::FILE* AtomicFile::Stream() {
  if (fd_ < 0) return nullptr;
  if (stream_) return stream_;
  const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  std::FILE* stream = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
  if (!stream) {
    if (copy >= 0) ::close(copy);
    Discard();
    return nullptr;
  }
  return stream_ = stream;
}

bool AtomicFile::Commit(Flush flush) {
  if (fd_ < 0) return false;
  if (stream_) {
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (std::fclose(stream) != 0) {
      Discard();
      return false;
    }
  }
  if (existed_ && ::fchown(fd_, uid_, gid_) != 0) {
    // Only the owner may give a file away; keeping our own ownership is fine.
  }
  // After the owner, which would clear set-id bits; the whole text is written by now.
  if (::fchmod(fd_, mode_) != 0) {
    Discard();
    return false;
  }
  if (flush == Flush::kToDisk && ::fsync(fd_) != 0) {
    Discard();
    return false;
  }
  if (temp_.empty()) {
    // The complete file gets its name only now, for the moment until the rename.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const bool named = ClaimSiblingName(name_, temp_, [&](const std::string& name) {
      return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
    if (!named) {
      Discard();
      return false;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  bool ok = ::close(fd) == 0;
  ok = ok && ::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlinkat(folder_, temp_.c_str(), 0);
    errno = saved;
  }
  temp_.clear();
  return ok;
}

void FailAtomicWritesAfter(std::optional<std::size_t> bytes) {
  writeBudget = bytes ? static_cast<long long>(*bytes) : -1;
}

void UseUnnamedSiblings(bool use) { unnamedSiblings = use; }

std::size_t SiblingFolderListings() {
  Sweeps& sweeps = TheSweeps();
  std::lock_guard lock(sweeps.mutex);
  return sweeps.listings;
}

void ForgetListedFolders() {
  Sweeps& sweeps = TheSweeps();
  std::lock_guard lock(sweeps.mutex);
  sweeps.stale.clear();
}

bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> data, Flush flush) {
  AtomicFile file(path);
  return file.Write(data) && file.Commit(flush);
}

bool WriteFileAtomic(const std::string& path, std::string_view text, Flush flush) {
  return WriteFileAtomic(path,
                         std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                         flush);
}

std::FILE* OpenOutputFile(const std::string& path, bool append) {
  detail::OutputPlace place;
  if (!detail::FindOutputPlace(path, place)) return nullptr;
  // Never through a link planted after the walk, never waiting on a pipe without a reader.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  detail::Fd fd(::openat(place.folder.Get(), place.name.c_str(), flags, 0666));
  if (!fd) return nullptr;
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  if (!append && ::ftruncate(fd.Get(), 0) != 0) return nullptr;
  const int status = ::fcntl(fd.Get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) return nullptr;
  std::FILE* file = ::fdopen(fd.Get(), append ? "ab" : "wb");
  if (file) fd.Release();
  return file;
}

}  // namespace plat
