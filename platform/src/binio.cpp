/*
 * Encodes and decodes little-endian integers and byte runs, and loads files under a size cap.
 * LeReader walks a byte span with a cursor and a sticky ok_ flag, so once a read falls short every
 * later read fails and returns zero. LeWriter appends to a growing buffer and can overwrite fields
 * it already wrote, such as a length written before its contents. The stdio helpers move one, two
 * or four bytes at a time, and every file entry point first passes OpenRegular, which refuses
 * anything but a regular file within the limit.
 */
#include "platform/binio.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool LeReader::Take(std::size_t n) {
  // Comparing n with the bytes left, rather than pos_ + n with the size, cannot overflow; ok_
  // never returns to true, so a caller can read a whole record and check once at the end.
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
  // Low byte first: bytes 0x34, 0x12 give 0x1234.
  std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t LeReader::U32() {
  if (!Take(4)) return 0;
  std::uint32_t v = 0;
  // Folds from the highest-addressed byte down, so bytes 01 02 03 04 give 0x04030201.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

bool LeReader::Bytes(void* out, std::size_t n) {
  if (!Take(n)) return false;
  // A zero-length request skips memcpy, whose pointers must be valid even for zero bytes.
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

void LeWriter::Units(std::u16string_view units) {
  if constexpr (std::endian::native == std::endian::little) {
    // The units as they lie in memory are already in file order.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(units.data());
    buf_.insert(buf_.end(), bytes, bytes + 2 * units.size());
  } else {
    // On big-endian hosts each unit goes through U16 to come out low byte first.
    for (const char16_t unit : units) U16(unit);
  }
}

void LeWriter::Bytes(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  buf_.insert(buf_.end(), b, b + n);
}

// A patch outside what was written is a caller's mistake; it must not write out of bounds.
void LeWriter::PatchU16(std::size_t at, std::uint16_t v) {
  // Testing at first keeps buf_.size() - at from wrapping; with size 5, at 4 leaves one byte and
  // the patch is ignored.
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
  // The test decrements after comparing, so i runs n-1 down to 0 and b[0] ends as the lowest byte.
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
  // close may change errno, so the reason is kept in failure and restored afterwards.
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
      // The buffer never exceeds limit + 1 bytes, so filling it past limit proves the file is over
      // the cap.
      if (used > limit) {
        ::close(fd);
        errno = EFBIG;
        return false;
      }
      // With limit 100 and a 10-byte file the buffer goes 11, 22, 44, 88, 101; one byte past the
      // cap is enough to detect overflow.
      data.resize(std::min(data.size() * 2, limit + 1));
    }
    ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    // A read interrupted by a signal is retried rather than treated as failure.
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
  // Spare room left by doubling is released only when it exceeds 4096 bytes.
  if (data.capacity() - used > 4096) data.shrink_to_fit();
  out = std::move(data);
  return true;
}

}  // namespace

bool ReadU8(std::FILE* f, std::uint8_t& v) {
  std::uint32_t w;
  // Reads into a 32-bit word, then narrows to the requested width.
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
  // Only on failure is the descriptor closed here, keeping fdopen's errno.
  if (f == nullptr) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return f;
}

bool FileFitsToRead(const std::string& path, std::size_t limit) {
  std::size_t size = 0;
  // Opens and closes at once, so the answer reflects the file only at that moment.
  const int fd = OpenRegular(path, limit, size);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace plat
