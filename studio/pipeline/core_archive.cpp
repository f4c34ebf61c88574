#include "core_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "temp_names.h"
#include "toolshared/coretransform.h"

namespace studio {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Archive bytes through the transform into the plain copy, a piece at a time.
bool WritePlainCopy(const std::string& archive, const std::string& copy) {
  File in(std::fopen(archive.c_str(), "rb"));
  if (!in) return false;
  File out(std::fopen(copy.c_str(), "wb"));
  if (!out) return false;
  // Never more than the archive holds: a small archive needs no megabyte.
  struct stat st {};
  const std::size_t piece = ::fstat(fileno(in.get()), &st) == 0 && st.st_size >= 0
                                ? std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size), 1, kCoreTransferBufferSize)
                                : kCoreTransferBufferSize;
  // Not cleared first: only what fread filled is used.
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(piece);
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, piece, in.get());
    if (got == 0) break;
    toolshared::PlainCoreBytes(buffer.get(), got);
    if (std::fwrite(buffer.get(), 1, got, out.get()) != got) return false;
  }
  if (std::ferror(in.get())) return false;
  return std::fflush(out.get()) == 0;
}

// A stored name may only lead below the extraction folder.
bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Extracts the current entry; a file that was begun and not finished is removed.
bool ExtractEntry(unzFile zip, const std::string& folder, QStringList* extracted) {
  // The stored name's length first, then the name whole: a long name is
  // neither cut nor read past its end.
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  std::string name(info.size_filename, '\0');
  if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK)
    return false;
  // A name with a zero byte in it would name another file than the one stored.
  if (name.find('\0') != std::string::npos) return false;
  if (!IsSafeEntryName(name)) return false;
  for (char& c : name)
    if (c == '\\') c = '/';
  const std::string path = folder + name;
  if (name.back() == '/') {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
  }
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) {
    std::error_code ec;
    std::filesystem::create_directories(folder + name.substr(0, slash), ec);
    if (ec) return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  // Never written through a link that someone left in the temporary folder.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  constexpr unsigned kPiece = 64 * 1024;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  while (ok) {
    const int got = unzReadCurrentFile(zip, buffer.get(), kPiece);
    if (got == 0) break;
    ok = got > 0 && ::write(fd, buffer.get(), static_cast<std::size_t>(got)) == got;
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  // The closing check compares the CRC of what was inflated.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (!ok) {
    if (fd >= 0) std::remove(path.c_str());
    return false;
  }
  if (extracted) extracted->append(QString::fromStdString(path));
  return true;
}

// A zip without entries is its end record alone; the unzip facility does not
// open it, but it is an archive that extracts nothing.
bool IsEmptyZip(const std::string& path) {
  File in(std::fopen(path.c_str(), "rb"));
  std::uint8_t end[22];
  if (!in || std::fread(end, 1, sizeof end, in.get()) != sizeof end) return false;
  const std::uint8_t mark[] = {'P', 'K', 5, 6};
  const auto word = [&](int at) { return end[at] | (end[at + 1] << 8); };
  return std::equal(mark, mark + 4, end) && word(8) == 0 && word(10) == 0 && std::fgetc(in.get()) == EOF;
}

bool ExtractAll(const std::string& copy, const std::string& folder, QStringList* extracted) {
  unzFile zip = unzOpen64(copy.c_str());
  if (!zip) return IsEmptyZip(copy);
  unz_global_info64 global{};
  bool ok = unzGetGlobalInfo64(zip, &global) == UNZ_OK;
  for (ZPOS64_T i = 0; ok && i < global.number_entry; ++i) {
    ok = (i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) == UNZ_OK && ExtractEntry(zip, folder, extracted);
  }
  unzClose(zip);
  return ok;
}

}  // namespace

QString CoreArchivePath(const QString& programFolder, int targetId) {
  const std::string name = "KSM" + std::to_string(targetId == -1 ? 1 : targetId) + ".cor";
  const std::string lib = plat::ResolveFixedName(programFolder.toStdString(), "Lib");
  return QString::fromStdString(plat::ResolveFixedName(plat::WithTrailingSlash(lib), name));
}

bool ExtractCoreArchives(const QString& archivePath, QStringList* extracted) {
  std::error_code ec;
  const std::string working = std::filesystem::current_path(ec).string();
  const std::string folder = BuildTempFolder(ec ? QString() : QString::fromStdString(working)).toStdString();
  const std::optional<QString> copy = CreateTempName(QString::fromStdString(folder), QStringLiteral("~~tmp"), {});
  if (!copy) return false;
  const std::string copyPath = copy->toStdString();
  const bool ok = WritePlainCopy(archivePath.toStdString(), copyPath) && ExtractAll(copyPath, folder, extracted);
  std::remove(copyPath.c_str());
  return ok;
}

}  // namespace studio
