// The compiler's command text and the argument file the IDE writes for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "arguments.h"

namespace crucible {
namespace {

// The command line holds /errlog and a quoted @ file, and the file holds the rest, with quoted
// paths that contain spaces. The test shows both parts filling one argument set.
TEST(Arguments, TheIdeCommandAndArgumentFile) {
  // The folder's name includes the process id, so test processes running at the same time do not
  // share it.
  const auto dir = std::filesystem::temp_directory_path() / ("crucible-args-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string arg = (dir / "~C12").string();
  std::ofstream(arg, std::ios::binary)
      << " /CHIP=VK58G21 /NOLOGO /asm=\"/t/a b/P.ASM\" \"/t/a b/~~$$frame3\" \"/t/a b/~~$$frame3.OBJ\"";
  const ArgumentResult r = ReadCompileArguments(" /errlog=\"/t/a b/P.LOG\" @\"" + arg + "\"");
  // The folder is removed before any assertion, so a failure leaves nothing behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.arguments.errorLog, "/t/a b/P.LOG");
  EXPECT_EQ(r.arguments.chip, "VK58G21");
  EXPECT_EQ(r.arguments.assembly, "/t/a b/P.ASM");
  EXPECT_EQ(r.arguments.source, "/t/a b/~~$$frame3");
  EXPECT_EQ(r.arguments.object, "/t/a b/~~$$frame3.OBJ");
}

// Each bad text must give exactly this error text and a result that is not ok.
TEST(Arguments, BadTextsAreNamed) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"/CHIP=X /FAST \"a.c\" \"a.obj\"", "Unknown option '/FAST'"},
      {"/CHIP=X \"a.c\"", "Source and object file names are needed"},
      {"\"a.c\" \"a.obj\"", "No chip given (/CHIP=)"},
      {"/CHIP=X \"a.c\" \"a.obj\" \"b.obj\"", "Too many file names ('b.obj')"},
      {"/CHIP \"a.c\" \"a.obj\"", "Option '/CHIP' needs a value"},
      {"@\"/nonexistent/~C1\"", "Unable to open '/nonexistent/~C1'"},
      // A folder named as the argument file (a fuzzing find: it used to throw).
      {"@//", "Unable to open '//'"},
  };
  for (const Case& c : cases) {
    const ArgumentResult r = ReadCompileArguments(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace crucible
