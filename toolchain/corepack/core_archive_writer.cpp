/*
 * Builds a core archive in two stages: ZipEntries deflates every entry into a zip held in a fresh
 * temporary file, and WriteCoreArchive reads that zip back into memory and deletes the working
 * file. StoreThroughTransform then passes the bytes through toolshared::StoreCoreBytes and writes
 * the result atomically to the target. The target path is touched only in that last step, so a
 * failure earlier leaves any existing file there as it was.
 */
#include "core_archive_writer.h"

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/binio.h"
#include "platform/temp_folder.h"
#include "toolshared/coretransform.h"

namespace corepack {
namespace {

bool ZipEntries(const std::string& zipPath, const std::vector<CoreArchiveEntry>& entries, std::string& error) {
  zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    error = "cannot create '" + zipPath + "'";
    return false;
  }
  bool ok = true;
  for (const CoreArchiveEntry& entry : entries) {
    zip_fileinfo info{};
    // The last argument asks for zip64 headers only for an entry of 0xFFFFFFFF bytes or more.
    ok = zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                               Z_BEST_COMPRESSION, entry.bytes.size() >= 0xFFFFFFFFu) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
    if (!ok) {
      error = "cannot add '" + entry.name + "'";
      break;
    }
  }
  // The zip is closed even after a failed entry, and the first error message is kept rather than
  // overwritten.
  if (zipClose(zip, nullptr) != ZIP_OK && ok) {
    error = "cannot finish '" + zipPath + "'";
    ok = false;
  }
  return ok;
}

}  // namespace

bool StoreThroughTransform(const std::string& path, std::vector<std::uint8_t> plain, std::string& error) {
  // The transform works on the buffer through its pointer, and that same buffer is what gets
  // written, which is why plain is taken by value.
  toolshared::StoreCoreBytes(plain.data(), plain.size());
  // Replaced whole through the platform's writer, never through another user's link.
  if (!plat::WriteFileAtomic(path, plain)) {
    error = "cannot write '" + path + "': " + plat::WriteFailureReason();
    return false;
  }
  return true;
}

bool WriteCoreArchive(const std::string& path, const std::vector<CoreArchiveEntry>& entries, std::string& error) {
  // The plain zip is a working file in this user's own temporary folder,
  // under a name nobody can take first, gone at every end.
  std::string why;
  const auto zipPath = plat::CreateTempFile("~corepack", ".zip", &why);
  if (!zipPath) {
    error = "cannot create a working file for '" + path + "': " + why;
    return false;
  }
  bool ok = ZipEntries(*zipPath, entries, error);
  std::vector<std::uint8_t> plain;
  if (ok) {
    std::ifstream in(*zipPath, std::ios::binary);
    plain.assign(std::istreambuf_iterator<char>(in), {});
    // A read that stopped at end of file still counts as a success.
    ok = static_cast<bool>(in) || in.eof();
    if (!ok) error = "cannot read '" + *zipPath + "'";
  }
  // The working file is removed on every path, whether zipping or reading failed, before the
  // target is written.
  std::remove(zipPath->c_str());
  return ok && StoreThroughTransform(path, std::move(plain), error);
}

}  // namespace corepack
