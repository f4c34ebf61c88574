/*
 * Decides whether a C text has already passed the host compiler. HostCheckKey hashes the identity
 * of the program file, the arguments, a few compiler environment variables, every regular file
 * under the include folder, and the text, into 32 hex digits. HostCheckCacheFile locates the key
 * list in a private cache folder. HostCheckPassed looks a key up there, and RememberHostCheck
 * moves or adds it to the front, keeping at most kHostCheckCacheSize keys, one per line, newest
 * first.
 */
#include "check_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/binio.h"
#include "platform/private_folder.h"

namespace crucible {
namespace {

// Far beyond the cache's kHostCheckCacheSize keys.
constexpr std::size_t kMostCacheFileBytes = std::size_t{1} << 20;

// Two FNV-1a sums with different starts: 128 bits, so that two texts never share a key in practice.
struct KeyHash {
  // `a` starts at the standard FNV-1a offset basis, and `b` at a different start.
  std::uint64_t a = 0xcbf29ce484222325ull;
  std::uint64_t b = 0x84222325cbf29ce4ull;
  void Add(std::string_view bytes) {
    for (const unsigned char c : bytes) {
      // Each byte is xored in, then multiplied by the 64-bit FNV prime, wrapping modulo 2^64.
      a = (a ^ c) * 0x100000001b3ull;
      b = (b ^ c) * 0x100000001b3ull;
    }
    // A separator, so that "ab"+"c" and "a"+"bc" differ.
    a = (a ^ 0xFF) * 0x100000001b3ull;
    b = (b ^ 0xFE) * 0x100000001b3ull;
  }
  std::string Hex() const {
    // Room for 32 hex digits and the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return text;
  }
};

// Size, modification time to the nanosecond, and inode. Replacing a file with another of the same
// size and time still changes the stamp through the inode.
std::string Stamp(const struct stat& st) {
  return std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_ino);
}

}  // namespace

// Walks PATH split on ':', skipping empty entries, and returns the first candidate that access()
// finds executable. Example: with PATH "/usr/bin::/bin" and "cc", it tries "/usr/bin/cc", then
// "/bin/cc".
std::optional<std::string> HostProgramPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = path;
  for (;;) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + program;
    if (colon > 0 && access(candidate.c_str(), X_OK) == 0) return candidate;
    // The last entry is the one with no colon after it.
    if (colon >= rest.size()) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

namespace {

// A missing, unreadable or oversized file gives no keys, so every check counts as not done. Blank
// lines are skipped, and reading stops after kHostCheckCacheSize keys.
std::vector<std::string> ReadKeys(const std::string& cacheFile) {
  std::vector<std::string> keys;
  std::string text;
  if (!plat::ReadTextFile(cacheFile, text, kMostCacheFileBytes)) return keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line) && keys.size() < kHostCheckCacheSize;)
    if (!line.empty()) keys.push_back(line);
  return keys;
}

}  // namespace

std::optional<std::string> HostCheckKey(const std::vector<std::string>& args, const std::string& includeFolder,
                                        const std::string& text) {
  if (args.empty()) return std::nullopt;
  const std::optional<std::string> program = HostProgramPath(args[0]);
  char real[PATH_MAX];
  struct stat st {};
  // realpath resolves links, so the stamp is that of the program file itself.
  if (!program || !realpath(program->c_str(), real) || stat(real, &st) != 0) return std::nullopt;
  KeyHash hash;
  hash.Add(real);
  hash.Add(Stamp(st));
  for (const std::string& arg : args) hash.Add(arg);
  for (const char* variable : {"CPATH", "C_INCLUDE_PATH", "GCC_EXEC_PREFIX", "COMPILER_PATH"}) {
    const char* value = std::getenv(variable);
    // An unset variable hashes like an empty one.
    hash.Add(value ? value : "");
  }
  // The headers the text may include, in a fixed order.
  std::vector<std::string> headers;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(includeFolder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat header {};
    if (stat(it->path().c_str(), &header) == 0 && S_ISREG(header.st_mode))
      headers.push_back(it->path().string() + "|" + Stamp(header));
  }
  // A missing or unwalkable include folder gives no key.
  if (error) return std::nullopt;
  // Sorted because directory iteration has no fixed order.
  std::sort(headers.begin(), headers.end());
  for (const std::string& header : headers) hash.Add(header);
  hash.Add(text);
  return hash.Hex();
}

std::optional<std::string> HostCheckCacheFile() {
  std::string base;
  // XDG_CACHE_HOME counts only as an absolute path; otherwise HOME with "/.cache" is used, and
  // without either there is no file.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return std::nullopt;
  }
  std::error_code ignored;
  // Creation errors are ignored here; EnsurePrivateFolder decides whether the folder is usable.
  std::filesystem::create_directories(base, ignored);
  const auto folder = plat::EnsurePrivateFolder(base + "/brisvane");
  if (!folder) return std::nullopt;
  return *folder + "/host-c-check";
}

bool HostCheckPassed(const std::string& cacheFile, const std::string& key) {
  const std::vector<std::string> keys = ReadKeys(cacheFile);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void RememberHostCheck(const std::string& cacheFile, const std::string& key) {
  std::vector<std::string> keys = ReadKeys(cacheFile);
  // Removing the old copy first keeps each key once, and the trim drops the oldest ones.
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
  keys.insert(keys.begin(), key);
  if (keys.size() > kHostCheckCacheSize) keys.resize(kHostCheckCacheSize);
  std::string text;
  for (const std::string& k : keys) text += k + "\n";
  // Lost on a crash, the list only costs one more check.
  plat::WriteFileAtomic(cacheFile, std::string_view(text), plat::Flush::kNone);
}

}  // namespace crucible
