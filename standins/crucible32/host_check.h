// The syntax check of a C text by the host's C compiler, against the target
// headers of the program folder's Include folder.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace crucible {

struct CDiagnostic {
  int line = 0;
  std::string text;
};

// The scratch copies of a check in TMP: the C text and the host compiler's messages.
inline constexpr char kSourceScratchPrefix[] = "~cck";
inline constexpr char kOutputScratchPrefix[] = "~cco";

// The longest a check may take before it counts as failed.
inline constexpr std::chrono::seconds kHostCheckTimeout{60};

// The C text with the lines of every "#asm" ... "#endasm" block blanked, so
// that a C front end reads it and the line numbers stay.
std::string WithoutAsmBlocks(const std::string& text);

// The errors the host compiler ($BRIS_HOST_CC, else "cc") finds in `text`;
// nothing when it takes the text. A check that cannot run gives one
// diagnostic at line 0.
std::vector<CDiagnostic> CheckCSyntax(const std::string& text, const std::string& includeFolder);

}  // namespace crucible
