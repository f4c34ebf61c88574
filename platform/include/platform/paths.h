// Folders and file names, with the Windows naming rules the tools rely on.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The folder of the running program (from /proc/self/exe), ending in '/'.
std::string ProgramFolder();
// The folder of the shared library that holds `addressInLibrary` (dladdr), ending in '/'.
std::string LibraryFolder(const void* addressInLibrary);

// Appends '/' unless the text already ends in '/' or '\\' (or is empty).
std::string WithTrailingSlash(std::string_view folder);
// Joins a folder and a relative name that may use '\\' as its separator.
std::string JoinPath(std::string_view folder, std::string_view relative);

bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);  // a folder
// An existing file that this user may not write: its mode, its owner, access
// lists and a read-only mount all count. A file without its owner's write bit
// is write-protected for every user, root too, as a read-only file is for the
// IDE; so is another user's file, which our saves never replace (root's
// neither). False for a missing file.
bool IsReadOnlyForUser(const std::string& path);

// Looks up a fixed relative name ("Def", "Lib\\debug.tmp", "KSM1.cor") under
// `folder`, matching each path component without regard to case and
// preferring the exact spelling. Accepts '/' and '\\'. Returns the existing
// path, or nullopt when nothing matches.
std::optional<std::string> FindFixedName(std::string_view folder, std::string_view relative);
// The path to use for a fixed name: the existing match, else the name as given
// (for files about to be created).
std::string ResolveFixedName(std::string_view folder, std::string_view relative);

// "FERRULE32.EXE" -> "FERRULE32"; other names unchanged.
std::string StripExeSuffix(std::string_view name);
// Searches a program or file along a ';'-separated folder list (VKBIN, PATH
// style; ':' is not a separator). ".EXE" endings are dropped first; each
// folder is searched with FindFixedName. Returns the full path when found.
std::optional<std::string> SearchAlong(std::string_view folderList, std::string_view name);

// Creates a new file exclusively (O_EXCL) and returns its path. `makeName`
// turns a counter (1, 2, ...) into a candidate file name; names that already
// exist are skipped, never reused. Fails after `maxTries` candidates (errno
// EEXIST) or when the folder cannot be written (errno from the system).
std::optional<std::string> CreateUniqueFile(std::string_view folder,
                                            std::string (*makeName)(unsigned counter, void* ctx),
                                            void* ctx, unsigned maxTries = 65535);
// Convenience form: "<prefix><counter as 4 upper-case hex digits><suffix>"
// (as GetTempFileName names files).
std::optional<std::string> CreateUniqueTempFile(std::string_view folder, std::string_view prefix,
                                                std::string_view suffix = ".tmp");

// The names in the open folder `folder`, without "." and "..", read through a
// descriptor of its own so that `folder` stays where it is; empty when it
// cannot be listed.
std::vector<std::string> NamesInFolder(int folder);

}  // namespace plat
