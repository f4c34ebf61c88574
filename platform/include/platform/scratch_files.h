// Scratch files of a tool's run: removed when the run ends, also when it is
// stopped by SIGTERM, SIGINT or SIGHUP, and named with the process id so that
// a later run can remove those of a run that was killed outright.
#pragma once
#include <cstddef>
#include <functional>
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

// Creates "<prefix><pid>-<16 random hexadecimal digits>.tmp" in `folder`, of
// this user's alone (mode 0600), under a name nobody can foresee or take
// first, and registers it with RemoveOnStop; nullopt (errno, and `why`
// saying so) when it cannot. A prefix must not end in a digit, which would
// run into the process id.
std::optional<std::string> CreateScratchFile(std::string_view folder, std::string_view prefix,
                                             std::string* why = nullptr);
// Removes a file made by CreateScratchFile and takes it off the list.
void RemoveScratchFile(const std::string& path);
// Removes the files CreateScratchFile made in `folder` for processes that no
// longer run: those of `prefix`, or of every prefix that `ours` accepts.
void SweepOrphanedScratchFiles(std::string_view folder, std::string_view prefix);
void SweepOrphanedScratchFiles(std::string_view folder, const std::function<bool(std::string_view prefix)>& ours);

}  // namespace plat
