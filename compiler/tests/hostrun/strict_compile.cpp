/*
 * Writes the C text into a fresh temporary folder and runs the host C compiler there on it without
 * producing output, with the strict options and the target and module headers forced in front;
 * returns the compiler's messages when it fails and an empty string when it passes.
 */
#include "strict_compile.h"

#include <filesystem>

#include "tool_folder.h"

namespace hostrun {

namespace fs = std::filesystem;

const char* const kStrictOptions =
    "-std=gnu99 -Werror=incompatible-pointer-types -Werror=int-conversion "
    "-Werror=implicit-function-declaration -Werror=return-local-addr";

std::string StrictCompileErrors(const std::string& cText) {
  Folder folder;
  WriteFile(folder.path() / "program.c", cText);
  std::string out;
  const std::string command =
      Quote(HOSTRUN_HOST_CC) + " -x c -fsyntax-only -Wno-main " + kStrictOptions + " -I " +
      Quote(HOSTRUN_INCLUDE) + " -I " + Quote(fs::path(HOSTRUN_MODULES_HEADER).parent_path().string()) +
      " -include _Header16.H -include " + Quote(HOSTRUN_MODULES_HEADER) + " program.c";
  if (Shell(folder.path(), command, out) == 0) return "";
  // A failing compile that prints nothing still returns a non-empty text, so callers that test for
  // emptiness see the failure.
  return out.empty() ? "the strict compile failed without a message" : out;
}

}  // namespace hostrun
