// What the compiler takes from a C file: its top-level function and global
// definitions, and the functions its bodies call that it does not define
// (its externals). Function bodies are looked into for calls only; any other
// top-level construct, or an "#error" line, is an error at its line. Lines
// between "#asm" and "#endasm" are the assembler's and are passed over.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crucible {

struct CDefinition {
  // A constant is a "const" global that is no pointer: its value never
  // changes, so it lives in ROM beside the code.
  enum Kind { kFunction, kGlobal, kConstant } kind = kFunction;
  std::string name;
  bool isStatic = false;  // defined here but not public
  int firstLine = 0;      // a function: its head's first line to its closing brace;
  int lastLine = 0;       // a constant: its declaration's lines
  unsigned size = 0;      // a global or a constant: its bytes
  // Its section's name: "@" and the name, unless a "#pragma section <name>"
  // line before a function names the section of that function.
  std::string sectionName;
};

struct CSourceError {
  int line = 0;  // counted from 1
  std::string text;
};

struct CSource {
  std::vector<std::string> lines;  // the file's lines, without their ends
  std::vector<CDefinition> definitions;
  std::vector<std::string> externals;  // called, not defined here; first call first
  std::optional<CSourceError> error;
};

CSource ReadCSource(std::string_view text);

}  // namespace crucible
