// The event-OS source generator: wraps the C file that brisbc wrote in the
// final C file the toolchain compiles (header includes, the event table of
// `_event_os`, `_user_main`, one dispatcher per used event number, the event
// functions and the user functions), and records for every line it copies
// from brisbc's file which line of the final file it became.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace catalog {
class CModule;
}

namespace studio {

struct FinalLinePair {
  std::int32_t compilerLine = 0;  // brisbc's C file, from 1
  std::int32_t finalLine = 0;     // the final C file, from 1
  bool operator==(const FinalLinePair&) const = default;
};

// Process-wide, like the compile's global lists: the generator appends, the
// build reads it into its line map and frees it.
std::vector<FinalLinePair>& FinalLinePairs();

// Frees the compile's global lists 0 to 6 and FinalLinePairs.
void FreeRunTimeEventList();

// Results beyond the catalog's 1 (written) and 2018 (not created): the run
// ends before the final file is made, with a message for the output pane.
inline constexpr int kEventOsWritten = 1;
inline constexpr int kEventOsDefinitionMissing = 2000;
inline constexpr int kEventOsNotCreated = 2018;
inline constexpr int kEventOsBadPeripheralId = 2021;

// Peripheral ids index the event table, which has this many entries.
inline constexpr int kEventTableSize = 32;

struct EventOsRun {
  int result = kEventOsWritten;
  std::string message;  // why the run ended; empty when the file was written
};

// Loads lists 0, 1, 2, 3 and 6 from the list files of the temporary folder
// and writes the final file (CR LF line ends). `programFolder` holds Include/
// and Def/.
EventOsRun GenerateEventOsSource(const std::string& programFolder, const std::string& finalPath,
                                 const std::string& compilerCPath);

// programFolder + "Def/" + name + ".arf" into `module`: 1, or 2000 when the
// file does not exist, or when the name is not a plain file name.
int LoadModuleDefinitionFile(const std::string& programFolder, const std::string& moduleName,
                             catalog::CModule& module);

// Digits with at most one '-' (anywhere) and, unless integerOnly, at most one
// '.'; the empty text counts as numeric.
bool IsNumericText(const std::string& text, bool integerOnly);

}  // namespace studio
