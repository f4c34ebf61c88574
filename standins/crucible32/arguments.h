// The compiler's command text and argument file: " /errlog="LOG" @"ARG"",
// the file holding " /CHIP=name /NOLOGO [/U] /asm="ASM" "SRC" "OBJ"".
#pragma once
#include <string>
#include <string_view>

namespace crucible {

struct CompileArguments {
  std::string errorLog;  // empty: no log wanted
  std::string chip;
  std::string assembly;  // empty: no listing wanted
  std::string source;
  std::string object;
};

struct ArgumentResult {
  bool ok = false;
  CompileArguments arguments;
  std::string error;  // the message text when not ok
};

// Reads the items of `commandText`; an "@" item reads its file's items in place.
ArgumentResult ReadCompileArguments(std::string_view commandText);

}  // namespace crucible
