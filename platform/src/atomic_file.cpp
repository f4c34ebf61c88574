// Whole-file replacement through a temporary sibling, and the opening of
// files written as they go, both at the place FindOutputPlace finds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "name_digest.h"
#include "output_place.h"
#include "replaced_files.h"
#include "sibling_notes.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "unique_file.h"
#include "write_failure.h"

namespace plat {
namespace {

// Bytes AtomicFile may still write before the test seam makes it fail; -1 for no limit.
std::atomic<long long> writeBudget{-1};
std::atomic<bool> unnamedSiblings{true};
std::atomic<bool> siblingMarks{true};
// The error the test seam makes every close of a written sibling report; 0 for none.
std::atomic<int> closeFault{0};
// The test seam's hook, called at each step of a save after which a kill leaves something new behind.
std::atomic<void (*)(const char* step)> saveStep{nullptr};

void Step(const char* step) {
  if (const auto hook = saveStep.load()) hook(step);
}

// Closes the sibling's written descriptor: false, with errno, where the file
// system reports a write it could not complete.
bool CloseWritten(int fd) {
  const bool closed = ::close(fd) == 0;
  if (const int fault = closeFault.load()) {
    errno = fault;
    return false;
  }
  return closed;
}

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

// The pieces in as few writev calls as the system's limit on pieces allows;
// where the test seam's budget runs out in them, what fits is written first.
bool WriteAllPieces(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
  std::size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  std::size_t allowed = Budgeted(total);
  if (allowed < total) {
    for (const auto& piece : pieces) {
      const std::size_t take = std::min(allowed, piece.size());
      if (!WriteRaw(fd, piece.data(), take)) return false;
      allowed -= take;
    }
    errno = ENOSPC;
    return false;
  }
  // On the stack: the writing threads share the process's allocator with the
  // thread that hands them the pieces, and would take its lock for this.
  constexpr std::size_t kVectors = 64;
  static_assert(kVectors <= IOV_MAX);
  std::array<iovec, kVectors> vectors;
  std::size_t next = 0;
  while (next < pieces.size()) {
    std::size_t count = 0;
    for (; next < pieces.size() && count < kVectors; ++next)
      if (!pieces[next].empty())
        vectors[count++] = {const_cast<std::uint8_t*>(pieces[next].data()), pieces[next].size()};
    std::size_t first = 0;
    while (first < count) {
      ssize_t put = ::writev(fd, vectors.data() + first, static_cast<int>(count - first));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      // A short write: what was taken is passed over, a piece taken in part goes on from there.
      auto left = static_cast<std::size_t>(put);
      while (first < count && left >= vectors[first].iov_len) left -= vectors[first++].iov_len;
      if (left > 0) {
        vectors[first].iov_base = static_cast<std::uint8_t*>(vectors[first].iov_base) + left;
        vectors[first].iov_len -= left;
      }
    }
  }
  return true;
}

std::string SiblingName(const std::string& stem) { return "." + stem + "." + detail::RandomHex() + ".new"; }

// What a sibling's name holds of the file's name: all of it where the sibling
// name, 22 bytes longer, fits the folder's limit; else as much as fits, cut
// between two UTF-8 characters, so that any name the file system takes saves.
std::string SiblingStem(int folder, const std::string& base) {
  constexpr std::size_t kAdded = 22;  // "." "." 16 hex digits ".new"
  long most = ::fpathconf(folder, _PC_NAME_MAX);
  if (most <= 0) most = 255;
  if (base.size() + kAdded <= static_cast<std::size_t>(most)) return base;
  std::size_t keep = static_cast<std::size_t>(std::max<long>(most - static_cast<long>(kAdded), 1));
  while (keep > 1 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.substr(0, keep);
}

// Gives a sibling a name nobody can foresee, made from `stem` (SiblingStem):
// `claim` takes a candidate exclusively, failing with EEXIST when it is taken,
// and up to 16 candidates are tried. On success `temp` holds the name; else
// errno says why.
template <class Claim>
bool ClaimSiblingName(const std::string& stem, std::string& temp, Claim claim) {
  for (int tries = 0; tries < 16; ++tries) {
    std::string candidate = SiblingName(stem);
    if (claim(candidate)) {
      temp = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// The file a sibling name belongs to: "." base "." hex digits ".new"; empty
// for any other name. The name only sifts a folder's files: the mark decides.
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

// A file or folder open as `fd`, whose stat is `st`. One made after another
// was removed may get its inode number: its time of birth, where the file
// system keeps one, tells the two apart.
struct FileKey {
  dev_t device;
  ino_t inode;
  std::int64_t birthSeconds;
  std::uint32_t birthNanoseconds;
  auto operator<=>(const FileKey&) const = default;
};
FileKey KeyOf(int fd, const struct stat& st) {
  FileKey key{st.st_dev, st.st_ino, 0, 0};
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    key.birthSeconds = sx.stx_btime.tv_sec;
    key.birthNanoseconds = sx.stx_btime.tv_nsec;
  }
  return key;
}

// A save marks its sibling before the sibling has a name, and takes the mark
// off once the sibling has taken the file's place: only a file that carries
// the mark is swept as a killed save's sibling, never a user's file that
// merely has a sibling's name. The mark names the sibling's own inode and
// birth, so that a copy that keeps attributes (cp -a) is not marked (not its
// device, whose number may change when the disk is mounted again), and the
// sibling's name: a save killed after the rename leaves the mark on the saved
// file, which the user may later rename to any sibling's name but the one its
// save gave it for a moment, a name nobody foresees. The name is there as its
// digest, so that the whole mark fits in the inode beside the file's other
// data (ext4 keeps 48 bytes of a value there): a mark too long for it takes a
// block of its own, and freeing that block, as the mark comes off or the
// replaced file goes, waits for the disk wherever it is told of freed blocks.
constexpr char kMark[] = "user.brisvane.save-sibling";

// What a mark keys the file open as `fd` by: its inode and birth.
std::string KeyText(int fd, const struct stat& st) {
  const FileKey key = KeyOf(fd, st);
  char text[64];
  std::snprintf(text, sizeof text, "%jx %jd.%09u", static_cast<std::uintmax_t>(key.inode),
                static_cast<std::intmax_t>(key.birthSeconds), static_cast<unsigned>(key.birthNanoseconds));
  return text;
}

// The mark of the file keyed `key` as the sibling `name`.
std::string MarkOf(const std::string& key, const std::string& name) {
  char digest[24];
  std::snprintf(digest, sizeof digest, " %016llx", static_cast<unsigned long long>(detail::NameDigest(name)));
  return key + digest;
}

// Marks the file open as `fd` as the sibling `name` (in place of any mark it
// carries). False where the file system keeps no mark: the sibling's name is
// then noted in the user's record folder (sibling_notes.h).
// `fd` may be open as a path only (O_PATH): the mark is then set through /proc.
bool MarkSibling(int fd, const std::string& name) {
  struct stat st;
  if (!siblingMarks.load() || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string mark = MarkOf(KeyText(fd, st), name);
  if (::fsetxattr(fd, kMark, mark.data(), mark.size(), 0) == 0) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return errno == EBADF && ::setxattr(self.c_str(), kMark, mark.data(), mark.size(), 0) == 0;
}

bool CarriesMark(int fd, const struct stat& st, const std::string& name) {
  if (!siblingMarks.load()) return false;
  const std::string key = KeyText(fd, st);
  // The longest form a mark has had: the key and the whole name.
  std::string value(key.size() + 1 + name.size() + 1, '\0');
  const ssize_t got = ::fgetxattr(fd, kMark, value.data(), value.size());
  if (got < 0) return false;
  const std::string_view carried(value.data(), static_cast<std::size_t>(got));
  // Earlier versions named the name whole, and before them no name, taking the
  // mark off before the rename: theirs is never on a saved file.
  return carried == MarkOf(key, name) || carried == key + ' ' + name || carried == key;
}

// The folders this process has listed for stale siblings, each with the stale
// siblings found there and not yet removed. A folder is listed once: every
// stale sibling is older than this process, so it was there to be found then.
struct Sweeps {
  std::mutex mutex;
  std::map<FileKey, std::vector<std::string>> stale;
  std::size_t listings = 0;
};
Sweeps& TheSweeps() {
  // Destroyed with the program, or with the library that holds this code when it is unloaded.
  static Sweeps sweeps;
  return sweeps;
}

std::vector<std::string> ListStaleSiblings(int folder) {
  std::vector<std::string> found;
  for (std::string& name : NamesInFolder(folder))
    if (!SiblingBase(name).empty() && IsStale(folder, name.c_str())) found.push_back(std::move(name));
  return found;
}

// Removes the stale sibling `name` if a save marked it, or noted it where the
// file system keeps no mark, and no save still runs on it: a running save
// holds its sibling locked until the sibling has taken the file's place,
// however old its last write (a save that started before this program). A
// sibling its owner may not read keeps its mark unread, and stays.
void RemoveIfAbandoned(int folder, const std::string& name) {
  detail::Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // A file system without locks leaves the time of the last write to tell.
  if (!fd || (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)) return;
  struct stat opened, named;
  if (::fstat(fd.Get(), &opened) != 0 || ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino || !IsStale(folder, name.c_str()))
    return;
  if (CarriesMark(fd.Get(), opened, name)) {
    ::unlinkat(folder, name.c_str(), 0);
  } else if (detail::NotedSibling(folder, name)) {
    ::unlinkat(folder, name.c_str(), 0);
    detail::ForgetSibling(folder, name);
  }
}

// Siblings of the file whose siblings are named from `stem` that this user's
// saves killed before this program started would stay for good; they go at
// the file's next save.
void RemoveStaleSiblings(int folder, const struct stat& folderStat, const std::string& stem) {
  Sweeps& sweeps = TheSweeps();
  std::lock_guard lock(sweeps.mutex);
  auto [entry, firstSave] = sweeps.stale.try_emplace(KeyOf(folder, folderStat));
  if (firstSave) {
    ++sweeps.listings;
    entry->second = ListStaleSiblings(folder);
  }
  std::erase_if(entry->second, [&](const std::string& name) {
    if (SiblingBase(name) != stem) return false;
    RemoveIfAbandoned(folder, name);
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

// Locks the sibling open at `fd` for the save (see RemoveIfAbandoned), where
// the file system has locks.
void LockSibling(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// The sibling, open for writing, locked, and closed to others from the start
// (whoever opens a file keeps what its mode allowed then): without a name
// where the file system allows it, so that a killed save leaves nothing
// behind (it is marked as it is named, in Finish); else under a name nobody
// can foresee, created exclusively, noted before and marked after it is
// created, so that a save killed at any moment leaves a sibling a mark or a
// note names. `temp` gets the name, or stays empty; `marked` whether the
// file carries the mark, and `noted` whether a note names it.
int OpenSibling(int folder, const std::string& stem, std::string& temp, bool& marked, bool& noted) {
  temp.clear();
  marked = noted = false;
  if (unnamedSiblings.load() && CanNameUnnamedFiles()) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      LockSibling(fd);
      return fd;
    }
  }
  int fd = -1;
  ClaimSiblingName(stem, temp, [&](const std::string& name) {
    bool noteMade = false;
    noted = detail::NoteSibling(folder, name, &noteMade);
    Step("noted");
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      LockSibling(fd);
      struct stat st;
      if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return true;
      // Swept away before it was locked: another name is tried.
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
    // Another's file at the name: a note of ours never names it.
    const int saved = errno;
    if (noteMade) detail::ForgetSibling(folder, name);
    noted = false;
    errno = saved;
    return false;
  });
  if (fd >= 0) {
    Step("created");
    marked = MarkSibling(fd, temp);
  }
  return fd;
}

// Another user's file at the name is not ours to replace, nor to take its
// mode from: a file open to all, planted where our output goes, would keep
// that mode and let its planter change what we wrote.
bool RefuseOthersFile(const struct stat& st, const std::string& path) {
  if (st.st_uid == ::geteuid()) return false;
  detail::RefuseWrite(path, "belongs to another user", EACCES);
  return true;
}

// Puts the complete sibling `temp` in the place of `name` by a rename over
// any file there: the old file goes only as the new one takes its place, and
// ext4 starts writing the new file's data out at that rename, so that a crash
// soon after leaves the old file or the new one, never an empty one. A folder
// at the name fails the rename. A scratch file is not to be written out: the
// two names are exchanged, and the old file's new name goes (the caller has
// marked it as the sibling, or noted the name); where no exchange can be made
// (no file at the name, a file system without it), the rename.
bool TakePlace(int folder, const std::string& temp, const std::string& name, Flush flush) {
  if (flush == Flush::kScratch &&
      ::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
    Step("exchanged");
    // The old file's name may be gone already (a sweep took it for a sibling left behind).
    if (::unlinkat(folder, temp.c_str(), 0) == 0 || errno != EISDIR) return true;
    // A folder put at the name meanwhile goes back, and fails the save as it fails a rename.
    ::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_EXCHANGE);
    errno = EISDIR;
    return false;
  }
  return ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0;
}

// The file a rename replaces ends with its last reference: its pages are
// dropped and its blocks freed, and a disk that is told of freed blocks makes
// that wait for the device, a millisecond or more. Held across the rename, it
// ends after it, outside the lock on the folder that the rename takes, so
// that other saves in the folder go on meanwhile.
detail::Fd HoldReplaced(int folder, const std::string& name) {
  return detail::Fd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// A replaced file that holds blocks is handed to the program where it asks
// for it (freeing even one block waits for the device), to end on a thread
// the program waits for at its end. Elsewhere a large one ends on a thread of
// its own, beside the caller's further work; a small one, or one where no
// thread can be had, here. errno stays as the rename left it.
void LetGo(detail::Fd held) {
  constexpr off_t kLarge = off_t{1} << 16;
  const int saved = errno;
  struct stat st;
  if (held && ::fstat(held.Get(), &st) == 0 && st.st_blocks > 0) {
    if (detail::LeaveToProcessEnd(held.Get())) {
      held.Release();
    } else if (st.st_size >= kLarge) {
      try {
        std::thread([fd = held.Get()] { ::close(fd); }).detach();
        held.Release();
      } catch (const std::exception&) {
        // No thread to be had (no resources, no memory): the close below waits instead.
      }
    }
  }
  held.Reset();
  errno = saved;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  detail::BeginWrite();
  if (!Open()) detail::NoteWriteFailure(path_);
}

bool AtomicFile::Open() {
  detail::OutputPlace place;
  if (!detail::FindOutputPlace(path_, place)) return false;
  const int folder = place.folder.Get();
  struct stat old;
  existed_ = ::fstatat(folder, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed_) {
    if (!S_ISREG(old.st_mode)) {
      if (S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
      }
      detail::RefuseWrite(path_, "is not a regular file", EINVAL);
      return false;
    }
    if (RefuseOthersFile(old, path_)) return false;
    // A read-only file stays as it is, although its folder would allow the rename.
    if (::faccessat(folder, place.name.c_str(), W_OK, 0) != 0) return false;
    mode_ = old.st_mode & 07777;
    gid_ = old.st_gid;
  } else {
    mode_ = NewFileMode();
  }
  stem_ = SiblingStem(folder, place.name);
  RemoveStaleSiblings(folder, place.folderStat, stem_);
  fd_ = OpenSibling(folder, stem_, temp_, marked_, noted_);
  if (fd_ < 0) return false;
  named_ = temp_;
  folder_ = place.folder.Release();
  name_ = std::move(place.name);
  return true;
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
  if (noted_) detail::ForgetSibling(folder_, named_);
  noted_ = false;
  temp_.clear();
  named_.clear();
  fd_ = -1;
  errno = saved;
}

bool AtomicFile::Write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) return false;
  detail::BeginWrite();
  if (WriteAll(fd_, data.data(), data.size())) return true;
  detail::NoteWriteFailure(path_);
  Discard();
  return false;
}

bool AtomicFile::Write(std::span<const std::span<const std::uint8_t>> pieces) {
  if (fd_ < 0) return false;
  detail::BeginWrite();
  if (WriteAllPieces(fd_, pieces)) return true;
  detail::NoteWriteFailure(path_);
  Discard();
  return false;
}

bool AtomicFile::WriteAt(std::size_t offset, std::span<const std::uint8_t> data) {
  if (fd_ < 0) return false;
  detail::BeginWrite();
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      detail::NoteWriteFailure(path_);
      Discard();
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::FILE* AtomicFile::Stream() {
  if (fd_ < 0) return nullptr;
  if (stream_) return stream_;
  const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  std::FILE* stream = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
  if (!stream) {
    if (copy >= 0) ::close(copy);
    detail::BeginWrite();
    detail::NoteWriteFailure(path_);
    Discard();
    return nullptr;
  }
  return stream_ = stream;
}

bool AtomicFile::Commit(Flush flush) {
  if (fd_ < 0) return false;
  detail::BeginWrite();
  if (Finish(flush)) return true;
  detail::NoteWriteFailure(path_);
  return false;
}

bool AtomicFile::Finish(Flush flush) {
  if (stream_) {
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (std::fclose(stream) != 0) {
      Discard();
      return false;
    }
  }
  if (existed_ && ::fchown(fd_, static_cast<uid_t>(-1), gid_) != 0) {
    // The file's group is kept where this user belongs to it; else the sibling's stays.
  }
  // A sibling without a name is marked (or noted) for the name it will take
  // before it takes it, while its mode still lets its owner write.
  bool noteMade = false;
  const auto witness = [&] {
    marked_ = MarkSibling(fd_, named_);
    noted_ = !marked_ && detail::NoteSibling(folder_, named_, &noteMade);
  };
  if (temp_.empty()) {
    named_ = SiblingName(stem_);
    witness();
  }
  // After the group, which would clear set-id bits; the whole text is written by now.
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
    for (int tries = 0; temp_.empty(); ++tries) {
      if (::linkat(AT_FDCWD, self.c_str(), folder_, named_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = named_;
        break;
      }
      if (errno != EEXIST || tries == 15) {
        Discard();
        return false;
      }
      // Another's file at the name, which a note of ours never names: the sibling is marked for another.
      if (noteMade) detail::ForgetSibling(folder_, named_);
      noted_ = noteMade = false;
      named_ = SiblingName(stem_);
      witness();
    }
    Step("named");
  }
  // Closed before it takes the file's place, so that a write the file system
  // reports only at the close (a network file system may) fails the save
  // while the old file is still there. A copy of the descriptor keeps the
  // sibling locked against sweeps until it is in place.
  const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || !CloseWritten(std::exchange(fd_, copy))) {
    Discard();
    return false;
  }
  const int fd = std::exchange(fd_, -1);
  Step("closed");
  detail::Fd replaced = existed_ ? HoldReplaced(folder_, name_) : detail::Fd();
  // Exchanged with the sibling, the old file holds the sibling's name until
  // it goes: it is marked as the sibling first, unless a note names that; else renamed over.
  const Flush placing =
      flush == Flush::kScratch && replaced && !noted_ && !MarkSibling(replaced.Get(), temp_) ? Flush::kNone : flush;
  Step("placing");
  bool ok = TakePlace(folder_, temp_, name_, placing);
  LetGo(std::move(replaced));
  if (!ok) {
    // Another user's file put at the name since the save began, in a sticky folder, is named as such.
    struct stat now;
    if ((errno == EPERM || errno == EACCES) && ::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0)
      RefuseOthersFile(now, path_);
    const int saved = errno;
    ::unlinkat(folder_, temp_.c_str(), 0);
    errno = saved;
  } else {
    Step("placed");
    // Only now that it is in place: a save killed before leaves a marked
    // sibling, one killed after a mark that names no file. A mode that will
    // not let its owner write keeps the mark on, naming the sibling it was.
    if (marked_) ::fremovexattr(fd, kMark);
  }
  // Nothing was written through the copy: its close has nothing to tell.
  ::close(fd);
  if (noted_) {
    if (ok) Step("unmarked");
    const int saved = errno;
    detail::ForgetSibling(folder_, named_);
    noted_ = false;
    errno = saved;
  }
  temp_.clear();
  named_.clear();
  return ok;
}

void FailAtomicWritesAfter(std::optional<std::size_t> bytes) {
  writeBudget = bytes ? static_cast<long long>(*bytes) : -1;
}

void UseUnnamedSiblings(bool use) { unnamedSiblings = use; }

void UseSiblingMarks(bool use) { siblingMarks = use; }

void FailSiblingClosesWith(int error) { closeFault = error; }

void OnSaveSteps(void (*step)(const char* name)) { saveStep = step; }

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

namespace {

// Only this user's own regular file with no other name may be written as it
// goes: another user's file, or a second name of a file (a hard link to the
// user's private notes), may have been put there to receive what the tool writes.
bool MayWriteInPlace(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    detail::RefuseWrite(path, "is not a regular file", EINVAL);
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    detail::RefuseWrite(path, "belongs to another user", EACCES);
    return false;
  }
  if (st.st_nlink > 1) {
    detail::RefuseWrite(path, "has more than one link", EMLINK);
    return false;
  }
  return true;
}

// The file at `name` in `folder`, open for writing: made anew exclusively, or
// the existing one once it is known to be fit, checked again once open.
detail::Fd OpenInPlace(int folder, const std::string& name, const std::string& path) {
  for (int tries = 0; tries < 16; ++tries) {
    detail::Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd) return fd;
    if (errno != EEXIST) return fd;
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed meanwhile: made anew
      return fd;
    }
    if (!MayWriteInPlace(path, st)) return fd;
    // Never waiting on a pipe put there meanwhile; never through a link put there meanwhile.
    fd = detail::Fd(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
      if (errno == ENOENT) continue;
      if (errno == ELOOP) detail::RefuseWrite(path, "is not a regular file", EINVAL);
      return fd;
    }
    struct stat opened;
    if (::fstat(fd.Get(), &opened) != 0 || !MayWriteInPlace(path, opened)) return detail::Fd();
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) return detail::Fd();
    return fd;
  }
  errno = EEXIST;
  return detail::Fd();
}

}  // namespace

std::FILE* OpenOutputFile(const std::string& path, bool append) {
  detail::BeginWrite();
  detail::OutputPlace place;
  detail::Fd fd;
  if (detail::FindOutputPlace(path, place)) fd = OpenInPlace(place.folder.Get(), place.name, path);
  bool ok = static_cast<bool>(fd);
  if (ok && !append) ok = ::ftruncate(fd.Get(), 0) == 0;
  if (ok && append) ok = ::lseek(fd.Get(), 0, SEEK_END) >= 0;
  std::FILE* file = ok ? ::fdopen(fd.Get(), append ? "ab" : "wb") : nullptr;
  if (!file) {
    detail::NoteWriteFailure(path);
    return nullptr;
  }
  fd.Release();
  return file;
}

}  // namespace plat
