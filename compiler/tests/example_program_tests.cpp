// The example programs that ship with the system: each compiles without an
// error against the shipped module definitions, and its C passes a host C
// compiler's syntax check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_program.h"

namespace brisbc_test {
namespace {

// A misspelt run-time name must fail the check, not become an implicit declaration.
const char* kStrictCalls = "#pragma GCC diagnostic error \"-Wimplicit-function-declaration\"";

std::vector<std::filesystem::path> ExamplePrograms() {
  std::vector<std::filesystem::path> programs;
  for (const auto& entry : std::filesystem::directory_iterator(BRISBC_EXAMPLES))
    if (entry.is_regular_file() && entry.path().extension() == ".brb") programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  return programs;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ExamplePrograms, CompileCleanlyToValidC) {
  const std::vector<std::filesystem::path> programs = ExamplePrograms();
  ASSERT_FALSE(programs.empty()) << "no example program in " << BRISBC_EXAMPLES;
  for (const std::filesystem::path& path : programs) {
    SCOPED_TRACE(path.filename().string());
    CompiledProgram p(FileBytes(path));
    EXPECT_EQ(p.c.run.err, p.Errors({}));
    EXPECT_FALSE(p.c.cText().empty());
    EXPECT_EQ(CSyntaxErrors(kStrictCalls, p.c.cText()), "");
  }
}

}  // namespace
}  // namespace brisbc_test
