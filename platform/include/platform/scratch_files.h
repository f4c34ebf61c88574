// Scratch files of a tool's run: removed when the run ends, also when it is
// stopped by SIGTERM, SIGINT or SIGHUP, and kept in a marked folder of the
// run's so that a later run can remove those of a run that was killed outright.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Registers `path` for removal when the process is stopped by a signal it can catch.
void RemoveOnStop(const std::string& path);
// Takes `path` off that list (once the program has removed or kept it itself).
void ForgetOnStop(const std::string& path);
// How many entries that list holds, listed or cleared (for tests).
std::size_t StopListEntries();

// Creates "<prefix><16 random hexadecimal digits>.tmp", of this user's alone
// (mode 0600), in this process's scratch folder in `folder`: a MarkedFolder
// made with its first file and removed with its last, held while it lasts, so
// that only a sweep (SweepAbandonedFolders) after the process was killed
// outright takes what is left. Registers the file with RemoveOnStop; nullopt
// (errno, and `why` saying so) when it cannot.
std::optional<std::string> CreateScratchFile(std::string_view folder, std::string_view prefix,
                                             std::string* why = nullptr);
// Removes a file made by CreateScratchFile and takes it off the list.
void RemoveScratchFile(const std::string& path);

}  // namespace plat
