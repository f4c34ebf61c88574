// The builder's make file, line by line as it walks it (nothing is run), and
// its command line.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "build_script.h"
#include "command_line.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = bris_fuzz::WriteInput("fuzz.MAK", data, size);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::string line;
  std::vector<std::string> names;
  // While true, the next line is parsed only as more dependency text and is not classified or
  // checked for a break.
  bool continued = false;
  while (ferrule::ReadScriptLine(f, line) == ferrule::ScriptRead::kLine) {
    if (continued) {
      continued = ferrule::ParseDependencyText(line, names);
      continue;
    }
    // Only rule lines yield a target and dependency text; their result decides whether the
    // following line continues them.
    if (ferrule::ClassifyLine(line) == ferrule::LineKind::kRule) {
      (void)ferrule::RuleTarget(line);
      continued = ferrule::ParseDependencyText(ferrule::RuleDependencyText(line), names);
    }
    (void)ferrule::IsCheckBreak(line);
  }
  std::fclose(f);
  (void)ferrule::ParseBuilderCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
