// Remembers C texts that the host compiler has taken, so that a rebuild of an
// unchanged program does not start the host compiler again. Kept in the
// user's private cache folder ($XDG_CACHE_HOME/brisvane, else ~/.cache/brisvane).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace crucible {

// The program as posix_spawnp finds it: a name with a slash as it is, else along PATH.
std::optional<std::string> HostProgramPath(const std::string& program);

// The key of one check: the program that checks (its real path, size and
// time), its arguments, every file of the include folder (name, size, time),
// the compiler's include variables and the checked text. Nothing when the
// program cannot be found, so that such a check is never taken as done.
std::optional<std::string> HostCheckKey(const std::vector<std::string>& args, const std::string& includeFolder,
                                        const std::string& text);

// The file of the remembered keys, or nothing when no private folder can hold it.
std::optional<std::string> HostCheckCacheFile();

// True when `key` is among the keys remembered in `cacheFile`.
bool HostCheckPassed(const std::string& cacheFile, const std::string& key);
// Remembers `key` in front of the others; the oldest go past kHostCheckCacheSize.
void RememberHostCheck(const std::string& cacheFile, const std::string& key);

inline constexpr std::size_t kHostCheckCacheSize = 32;

}  // namespace crucible
