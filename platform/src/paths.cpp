/*
 * Path helpers: the folders of the running program and its libraries, joining and suffix handling,
 * case-blind lookup of relative names, searching a ';'-separated folder list, and creating
 * uniquely named files. Relative names may use '/' or '\\' as separators, while the paths built
 * here use '/'. FindFixedName and ResolveFixedName both go through WalkFixedName, which asks
 * MatchComponent for each component against the live file system with stat and readdir, so nothing
 * is cached between calls. File creation is handed to detail::OpenUniqueFile, and only the path is
 * kept.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/text.h"
#include "unique_file.h"

namespace plat {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The slash is kept: "/usr/bin/tool" gives "/usr/bin/"; a name with no slash gives "./".
std::string FolderOf(const std::string& file) {
  auto slash = file.rfind('/');
  return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

// Both separators split, and empty pieces are dropped: "a\\b//c" gives a, b, c, and an empty
// string gives none.
std::vector<std::string_view> Components(std::string_view relative) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    if (end > start) parts.push_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Unlike FileExists, this is true for any kind of entry, folders included.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` (given with its trailing '/', or empty for the current
// folder) that names `component`: the exact spelling first, else the first
// case-blind match in name order, so that the choice does not depend on the
// order the file system lists entries in.
std::optional<std::string> MatchComponent(const std::string& folder, std::string_view component) {
  std::string exact = folder + std::string(component);
  // The exact spelling is taken without reading the folder.
  if (Exists(exact)) return std::string(component);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // string_view comparison is by byte, so if both "Data" and "DATA" are present, "data" picks
    // "DATA", since 'A' sorts before 'a'.
    if (EqualsNoCase(name, component) && (!best || name < *best)) best = std::string(name);
  }
  ::closedir(dir);
  return best;
}

// Walks `relative` below `folder` component by component; returns the matched
// prefix and how many components matched.
std::string WalkFixedName(std::string_view folder, const std::vector<std::string_view>& parts,
                          std::size_t& matched) {
  std::string path = folder.empty() ? std::string() : WithTrailingSlash(folder);
  // Only a final backslash is turned into '/', so the components appended next are joined with
  // '/'.
  if (!path.empty() && path.back() == '\\') path.back() = '/';
  matched = 0;
  for (std::string_view part : parts) {
    auto name = MatchComponent(path, part);
    // Walking stops at the first component not found; the returned path then ends in '/' after the
    // last one that matched, or is the folder itself.
    if (!name) break;
    path += *name;
    ++matched;
    // The '/' goes only between components, so a full match has no trailing slash.
    if (matched < parts.size()) path += '/';
  }
  return path;
}

std::string HexName(unsigned counter, void* ctx) {
  // `ctx` must point to a pair of prefix and suffix that outlives the call.
  const auto* affixes = static_cast<const std::pair<std::string_view, std::string_view>*>(ctx);
  char hex[16];
  // The counter gets at least four uppercase hex digits: 26 gives "001A", and 0x12345 gives all
  // five digits.
  std::snprintf(hex, sizeof hex, "%04X", counter);
  return std::string(affixes->first) + hex + std::string(affixes->second);
}

}  // namespace

std::string ProgramFolder() {
  // Links in the executable's path are resolved; if that fails the current folder "./" stands in.
  char* exe = ::realpath("/proc/self/exe", nullptr);
  if (!exe) return "./";
  std::string path = exe;
  std::free(exe);
  return FolderOf(path);
}

std::string LibraryFolder(const void* addressInLibrary) {
  // dladdr finds the file of the loaded object that contains the address; if it gives no usable
  // name, or realpath fails, the program's folder is used.
  Dl_info info{};
  if (::dladdr(addressInLibrary, &info) == 0 || !info.dli_fname || !*info.dli_fname)
    return ProgramFolder();
  char* real = ::realpath(info.dli_fname, nullptr);
  if (!real) return ProgramFolder();
  std::string path = real;
  std::free(real);
  return FolderOf(path);
}

std::string WithTrailingSlash(std::string_view folder) {
  std::string out(folder);
  // An empty folder stays empty, so it still means the current folder to callers.
  if (!out.empty() && !IsSeparator(out.back())) out += '/';
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
  std::string rel(relative);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  // A relative part that starts with '/' after conversion stands alone; for example ("base",
  // "a\\b") gives "base/a/b", while ("base", "/x") gives "/x".
  if (folder.empty() || (!rel.empty() && rel.front() == '/')) return rel;
  std::string out = WithTrailingSlash(folder);
  if (out.back() == '\\') out.back() = '/';
  return out + rel;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // Only regular files count; a folder of that name gives false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadOnlyForUser(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // True when the owner write bit is clear, the file belongs to someone else, or the access check
  // with the effective IDs denies writing; a path that cannot be examined gives false.
  return (st.st_mode & S_IWUSR) == 0 || st.st_uid != ::geteuid() ||
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FindFixedName(std::string_view folder, std::string_view relative) {
  const auto parts = Components(relative);
  std::size_t matched = 0;
  std::string path = WalkFixedName(folder, parts, matched);
  if (matched < parts.size()) return std::nullopt;
  // With no components the result is the folder itself, which must then exist as a folder; for
  // example, ("", "") checks ".".
  if (parts.empty() && !DirectoryExists(path.empty() ? "." : path)) return std::nullopt;
  return path;
}

std::string ResolveFixedName(std::string_view folder, std::string_view relative) {
  const auto parts = Components(relative);
  std::size_t matched = 0;
  // Components already present take their spelling from disk: with "Docs" present,
  // "docs/new/x.txt" gives "<folder>/Docs/new/x.txt".
  std::string path = WalkFixedName(folder, parts, matched);
  // The components that do not exist yet keep the spelling given.
  for (std::size_t i = matched; i < parts.size(); ++i) {
    // After a partial match the path already ends in '/', so a separator is added only after the
    // first unmatched component.
    if (!path.empty() && path.back() != '/') path += '/';
    path += std::string(parts[i]);
  }
  return path;
}

std::string StripExeSuffix(std::string_view name) {
  constexpr std::string_view kExe = ".exe";
  // Case is ignored and the name must be longer than the suffix: "tool.EXE" gives "tool", while
  // ".exe" stays as it is.
  if (name.size() > kExe.size() && EqualsNoCase(name.substr(name.size() - kExe.size()), kExe))
    name.remove_suffix(kExe.size());
  return std::string(name);
}

std::optional<std::string> SearchAlong(std::string_view folderList, std::string_view name) {
  const std::string wanted = StripExeSuffix(name);
  std::size_t start = 0;
  // Empty entries, such as those from ";;" or a trailing ';', are skipped; the first folder
  // holding a regular file with the name wins.
  while (start <= folderList.size()) {
    std::size_t end = folderList.find(';', start);
    if (end == std::string_view::npos) end = folderList.size();
    std::string_view folder = folderList.substr(start, end - start);
    if (!folder.empty()) {
      auto found = FindFixedName(folder, wanted);
      if (found && FileExists(*found)) return found;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> CreateUniqueFile(std::string_view folder,
                                            std::string (*makeName)(unsigned counter, void* ctx),
                                            void* ctx, unsigned maxTries) {
  std::string path;
  int fd = detail::OpenUniqueFile(folder, makeName, ctx, maxTries, path);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return path;
}

std::optional<std::string> CreateUniqueTempFile(std::string_view folder, std::string_view prefix,
                                                std::string_view suffix) {
  std::pair<std::string_view, std::string_view> affixes{prefix, suffix};
  // The pair lives on this stack frame, which lasts as long as the call that reads it through
  // `ctx`.
  return CreateUniqueFile(folder, HexName, &affixes, 0xFFFF);
}

std::vector<std::string> NamesInFolder(int folder) {
  std::vector<std::string> names;
  // A separate descriptor is opened because closedir closes the one that fdopendir took over; the
  // caller's `folder` stays open.
  const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return names;
  DIR* entries = ::fdopendir(copy);
  if (!entries) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(entries))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  ::closedir(entries);
  return names;
}

}  // namespace plat
