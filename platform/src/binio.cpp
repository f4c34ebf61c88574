#include "platform/binio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unique_file.h"

namespace plat {

bool LeReader::Take(std::size_t n) {
  if (!ok_ || n > data_.size() - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t LeReader::U8() {
  if (!Take(1)) return 0;
  return data_[pos_++];
}

std::uint16_t LeReader::U16() {
  if (!Take(2)) return 0;
  std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t LeReader::U32() {
  if (!Take(4)) return 0;
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

bool LeReader::Bytes(void* out, std::size_t n) {
  if (!Take(n)) return false;
  if (n) std::memcpy(out, data_.data() + pos_, n);
  pos_ += n;
  return true;
}

bool LeReader::Skip(std::size_t n) {
  if (!Take(n)) return false;
  pos_ += n;
  return true;
}

void LeWriter::U16(std::uint16_t v) {
  buf_.push_back(static_cast<std::uint8_t>(v));
  buf_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void LeWriter::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void LeWriter::Bytes(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  buf_.insert(buf_.end(), b, b + n);
}

// A patch outside what was written is a caller's mistake; it must not write out of bounds.
void LeWriter::PatchU16(std::size_t at, std::uint16_t v) {
  if (at > buf_.size() || buf_.size() - at < 2) return;
  buf_[at] = static_cast<std::uint8_t>(v);
  buf_[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void LeWriter::PatchU32(std::size_t at, std::uint32_t v) {
  if (at > buf_.size() || buf_.size() - at < 4) return;
  for (int i = 0; i < 4; ++i) buf_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

namespace {

bool ReadLe(std::FILE* f, std::uint32_t& v, std::size_t n) {
  std::uint8_t b[4];
  if (std::fread(b, 1, n, f) != n) return false;
  v = 0;
  for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
  return true;
}

bool WriteLe(std::FILE* f, std::uint32_t v, std::size_t n) {
  std::uint8_t b[4];
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return std::fwrite(b, 1, n, f) == n;
}

// Opens a regular file of at most `limit` bytes for reading. Non-blocking, so
// that a named pipe with no writer cannot hold the caller; a device or pipe is
// refused after fstat, before anything is read from it.
int OpenRegular(const std::string& path, std::size_t limit, std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int failure = 0;
  if (::fstat(fd, &st) != 0) failure = errno;
  else if (!S_ISREG(st.st_mode)) failure = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (static_cast<std::uintmax_t>(st.st_size) > limit) failure = EFBIG;
  if (failure != 0) {
    ::close(fd);
    errno = failure;
    return -1;
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

template <typename Buffer>
bool ReadWhole(const std::string& path, Buffer& out, std::size_t limit) {
  std::size_t expected = 0;
  const int fd = OpenRegular(path, limit, expected);
  if (fd < 0) return false;
  // Straight into a buffer of the file's size (one more byte to see the end);
  // a file that grows meanwhile grows the buffer, up to the limit.
  Buffer data;
  data.resize(expected + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      if (used > limit) {
        ::close(fd);
        errno = EFBIG;
        return false;
      }
      data.resize(std::min(data.size() * 2, limit + 1));
    }
    ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (used > limit) {
    errno = EFBIG;
    return false;
  }
  data.resize(used);
  if (data.capacity() - used > 4096) data.shrink_to_fit();
  out = std::move(data);
  return true;
}

// Bytes AtomicFile may still write before the test seam makes it fail; -1 for no limit.
std::atomic<long long> writeBudget{-1};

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

std::string SiblingName(unsigned counter, void* base) {
  return "." + *static_cast<const std::string*>(base) + "." + std::to_string(counter) + ".new";
}

// A name SiblingName gives for `base`: "." base "." digits ".new".
bool IsSiblingName(std::string_view name, std::string_view base) {
  constexpr std::string_view kEnd = ".new";
  if (name.size() <= base.size() + 2 + kEnd.size() || name[0] != '.' || name.substr(1, base.size()) != base ||
      name[base.size() + 1] != '.' || !name.ends_with(kEnd))
    return false;
  const std::string_view counter = name.substr(base.size() + 2, name.size() - base.size() - 2 - kEnd.size());
  return counter.find_first_not_of("0123456789") == std::string_view::npos;
}

// When this program started, by the coarse clock that stamps files: every
// sibling a save of this process makes is at least as new.
const timespec kStartTime = [] {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}();

// Siblings of `base` that this user's saves killed before this program started
// would stay for good and, a thousand of them, stop every save of the file.
// A save running in another program writes its sibling after it started, and
// a sibling of another user or a link is never touched.
void RemoveStaleSiblings(const std::string& folder, const std::string& base) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  DIR* entries = ::fdopendir(dir);
  if (!entries) {
    ::close(dir);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!IsSiblingName(entry->d_name, base)) continue;
    struct stat st;
    if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    const bool older = st.st_mtim.tv_sec < kStartTime.tv_sec ||
                       (st.st_mtim.tv_sec == kStartTime.tv_sec && st.st_mtim.tv_nsec < kStartTime.tv_nsec);
    if (older) ::unlinkat(dir, entry->d_name, 0);
  }
  ::closedir(entries);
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

// A write through a symbolic link replaces the file it points to and keeps the link.
std::string LinkTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

}  // namespace

bool ReadU8(std::FILE* f, std::uint8_t& v) {
  std::uint32_t w;
  if (!ReadLe(f, w, 1)) return false;
  v = static_cast<std::uint8_t>(w);
  return true;
}

bool ReadU16(std::FILE* f, std::uint16_t& v) {
  std::uint32_t w;
  if (!ReadLe(f, w, 2)) return false;
  v = static_cast<std::uint16_t>(w);
  return true;
}

bool ReadU32(std::FILE* f, std::uint32_t& v) { return ReadLe(f, v, 4); }
bool WriteU8(std::FILE* f, std::uint8_t v) { return WriteLe(f, v, 1); }
bool WriteU16(std::FILE* f, std::uint16_t v) { return WriteLe(f, v, 2); }
bool WriteU32(std::FILE* f, std::uint32_t v) { return WriteLe(f, v, 4); }

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit) {
  return ReadWhole(path, out, limit);
}
bool ReadTextFile(const std::string& path, std::string& out, std::size_t limit) { return ReadWhole(path, out, limit); }

std::FILE* OpenFileToRead(const std::string& path, std::size_t limit) {
  std::size_t size = 0;
  const int fd = OpenRegular(path, limit, size);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return f;
}

bool FileFitsToRead(const std::string& path, std::size_t limit) {
  std::size_t size = 0;
  const int fd = OpenRegular(path, limit, size);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

AtomicFile::AtomicFile(const std::string& path) : target_(LinkTarget(path)) {
  struct stat old;
  existed_ = ::stat(target_.c_str(), &old) == 0;
  if (existed_) {
    if (!S_ISREG(old.st_mode)) {
      errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
      return;
    }
    // A read-only file stays as it is, although its folder would allow the rename.
    if (::access(target_.c_str(), W_OK) != 0) return;
    mode_ = old.st_mode & 07777;
    uid_ = old.st_uid;
    gid_ = old.st_gid;
  } else {
    mode_ = NewFileMode();
  }
  const auto slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  RemoveStaleSiblings(folder, base);
  // Closed to others from the start: whoever opens a file keeps what its mode allowed then.
  fd_ = detail::OpenUniqueFile(folder, SiblingName, &base, 1000, temp_, 0600);
}

AtomicFile::~AtomicFile() {
  const int saved = errno;
  Discard();
  errno = saved;
}

void AtomicFile::Discard() {
  if (fd_ < 0) return;
  const int saved = errno;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
  errno = saved;
}

bool AtomicFile::Write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) return false;
  if (WriteAll(fd_, data.data(), data.size())) return true;
  Discard();
  return false;
}

bool AtomicFile::Commit(Flush flush) {
  if (fd_ < 0) return false;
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
  const int fd = fd_;
  fd_ = -1;
  bool ok = ::close(fd) == 0;
  ok = ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    errno = saved;
  }
  return ok;
}

void FailAtomicWritesAfter(std::optional<std::size_t> bytes) {
  writeBudget = bytes ? static_cast<long long>(*bytes) : -1;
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

}  // namespace plat
