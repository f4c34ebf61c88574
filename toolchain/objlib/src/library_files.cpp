/*
 * Reads a file whole into memory, and writes a file only when none of that name exists yet,
 * removing it again when the write or close fails.
 */
#include "library_files.h"

#include <cerrno>
#include <cstdio>

#include "platform/binio.h"
#include "toolshared/objectmodule.h"

namespace objlib::detail {

FileRead ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::FILE* f = plat::OpenFileToRead(path, toolshared::kMostObjectFileBytes);
  // Only ENOENT counts as missing. Any other failure to open is reported as unreadable.
  if (f == nullptr) return errno == ENOENT ? FileRead::kMissing : FileRead::kUnreadable;
  std::uint8_t chunk[8192];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? FileRead::kUnreadable : FileRead::kOk;
}

namespace {

bool WriteAndClose(std::FILE* f, const std::vector<std::uint8_t>& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a short fwrite, and both the write and the close must succeed.
  return std::fclose(f) == 0 && written;
}

}  // namespace

bool WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The "x" mode makes fopen fail when the file already exists.
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  if (f == nullptr) return false;
  if (WriteAndClose(f, bytes)) return true;
  std::remove(path.c_str());
  return false;
}

}  // namespace objlib::detail
