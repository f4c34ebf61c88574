/*
 * Picks the folder for a build's temporary files and reserves numbered names in it by creating
 * each one as an empty file with O_EXCL. CreateTempName scans the folder once through TakenStems,
 * so a number is passed over whenever any file carries that stem with an extension. It then tries
 * numbers 1 to 65535 and moves on only when open fails with EEXIST. WidestTempName gives the name
 * that the largest number makes.
 */
#include "temp_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/paths.h"

namespace studio {
namespace {

constexpr unsigned kMaxTempNumber = 65535;

// The names of the folder that begin with `prefix`, cut at their first dot after it.
std::set<std::string> TakenStems(const std::string& folder, const std::string& prefix) {
  std::set<std::string> stems;
  std::error_code ec;
  // A folder that cannot be read ends the scan with what was collected so far; a missing folder
  // yields an empty set, and open then reports the error.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The dot is searched for after the prefix: with prefix "~~$$frame", "~~$$frame1.OBJ" gives
    // "~~$$frame1", while "~$$map12" has no dot and stays whole, so it takes 12 and not 1.
    stems.insert(name.substr(0, name.find('.', prefix.size())));
  }
  return stems;
}

}  // namespace

QString BuildTempFolder(const QString& fallback) {
  const char* tmp = std::getenv("TMP");
  // A TMP that is set but empty, or that names no folder, falls back.
  if (tmp && *tmp && plat::DirectoryExists(tmp)) return QString::fromStdString(plat::WithTrailingSlash(tmp));
  // An empty fallback comes back empty, without a slash added.
  return fallback.isEmpty() ? fallback : QString::fromStdString(plat::WithTrailingSlash(fallback.toStdString()));
}

std::optional<QString> CreateTempName(const QString& folder, const QString& prefix, const QString& suffix) {
  const std::string base = plat::WithTrailingSlash(folder.toStdString());
  const std::string stemPrefix = prefix.toStdString();
  const std::set<std::string> taken = TakenStems(base, stemPrefix);
  for (unsigned n = 1; n <= kMaxTempNumber; ++n) {
    const std::string stem = stemPrefix + std::to_string(n);
    if (taken.count(stem)) continue;
    const std::string path = base + stem + suffix.toStdString();
    // O_EXCL makes the create fail if the name exists, so a process that creates the same name
    // between the scan and this call takes it first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return QString::fromStdString(path);
    }
    // Any error but EEXIST, such as a missing folder or no permission, ends the search with errno
    // left as open set it.
    if (errno != EEXIST) return std::nullopt;
  }
  // The last number may have been skipped through the set without calling open, so errno is set
  // here rather than left from an earlier call.
  errno = EEXIST;
  return std::nullopt;
}

QString WidestTempName(const QString& prefix, const QString& suffix) {
  return prefix + QString::number(kMaxTempNumber) + suffix;
}

}  // namespace studio
