// Everyday program forms through the whole road to an image, the forms that
// brisbc refuses with their one error, and hobby programs that must build.
#include <gtest/gtest.h>

#include <algorithm>

#include "road_fixture.h"

namespace {

using road_test::Lines;
using road_test::Road;
namespace fs = std::filesystem;

constexpr const char* kDeclarations =
    "Peripheral arm As Servo16 @ 0\r\n"
    "Peripheral lcd As Lcd @ 1\r\n"
    "Const MAX_POS As Word = 2000\r\n"
    "Dim pos As Word, n As Word\r\n"
    "Dim volts As Float\r\n"
    "Function Twice(ByVal x As Word) As Word\r\n"
    "    Return x * 2\r\n"
    "End Function\r\n";

// Builds a program from the declarations, then any procedures, then a Main with the given body;
// every line ends in CR LF.
std::string WithMain(const std::string& procedures, const std::string& body) {
  return kDeclarations + procedures + "Sub Main()\r\n" + body + "End Sub\r\n";
}

struct AcceptedForm {
  const char* form;
  std::string program;
  const char* c;  // a piece the C file must hold
};

// Each form must compile, its C must hold the given piece, and that C must link to an image. The
// pieces show constants folded in (MAX_POS becomes 2000), procedure names lowercased (Twice
// becomes twice), and a clash with a C keyword renamed (Double becomes _Double).
const AcceptedForm kAcceptedForms[] = {
    {"bracketed argument", WithMain("", "    arm.SetPosition(0, (MAX_POS - pos))\r\n"),
     "_M0_SetPosition((0),((2000-pos)))"},
    {"system function argument", WithMain("", "    lcd.Locate(0, ABS(pos))\r\n"), "_M1_Locate((0),(_ABS(pos)))"},
    {"sum with a call", WithMain("", "    arm.SetPosition(0, ABS(pos) + 1)\r\n"), "(_ABS(pos)+1)"},
    {"user function in a sum", WithMain("", "    arm.SetPosition(1, Twice(pos) + 100)\r\n"), "((long)(twice(pos))+100)"},
    {"comma in a string", WithMain("", "    lcd.Print(\"Hello, world\")\r\n"), "(\"Hello, world\")"},
    {"float expression", WithMain("", "    lcd.PrintFloat(volts * 2.0)\r\n"), "_M1_PrintFloat(0x44,"},
    {"call with two arguments", WithMain("", "    arm.SetPosition(PEEK(3), 5)\r\n"), "_M0_SetPosition((_PEEK(3,1)),(5))"},
    {"method value as argument", WithMain("", "    lcd.PrintFloat(arm.GetAngle(0))\r\n"), "_M1_PrintFloat(0x44,"},
    {"C keyword procedures",
     WithMain("Sub Default()\r\n    n = 1\r\nEnd Sub\r\nFunction Double(ByVal v As Word) As Word\r\n"
              "    Return v + v\r\nEnd Function\r\nSub Register()\r\nEnd Sub\r\n",
              "    Default()\r\n    call Default()\r\n    n = Double(4)\r\n    Register\r\n"),
     "n=_Double(4);"},
    {"constant beside a parameter of its name",
     "Const LIMIT As Word = 100\r\nDim n As Word\r\nFunction Clip(ByVal limit As Word) As Word\r\n"
     "    Dim x As Word\r\n    x = LIMIT\r\n    Return limit\r\nEnd Function\r\n"
     "Sub Main()\r\n    n = Clip(LIMIT)\r\nEnd Sub\r\n",
     "unsigned int clip(unsigned int limit)"},
    {"event alias on its own", WithMain("", "") + "Event arm.Done()\r\n    n = 2\r\nEnd Event\r\n", "n=2;"},
    {"choice word of a method", WithMain("", "    lcd.SetFont(LARGE)\r\n"), "_M1_SetFont("},
};

// A test per form, so that each runs beside the others.
class RoadForm : public Road, public testing::WithParamInterface<AcceptedForm> {};

TEST_P(RoadForm, AcceptedFormBuildsAnImage) {
  const AcceptedForm& f = GetParam();
  SCOPED_TRACE(f.form);
  CompileBasic(f.program);
  // The C output is read back under the name ~$$tmp1.
  const std::string c = Read("~$$tmp1");
  EXPECT_NE(c.find(f.c), std::string::npos) << c;
  // Removing any earlier image first means the exists check below proves that this build wrote it.
  fs::remove(Path("~$$tmp1.MTP"));
  const tooltesting::ToolRun run = Build(WriteRoad());
  // The run's description is printed on failure, so a failing step's messages appear in the test
  // output.
  EXPECT_EQ(run.exitStatus, 0) << testing::PrintToString(run.Described());
  EXPECT_TRUE(fs::exists(Path("~$$tmp1.MTP")));
}

// ValuesIn makes one test instance per entry of kAcceptedForms.
INSTANTIATE_TEST_SUITE_P(Every, RoadForm, testing::ValuesIn(kAcceptedForms));

// Each refused program must give exactly one error, with its line counted as described at
// kDeclarations.
TEST_F(Road, EveryRefusedFormGivesItsOneError) {
  const struct {
    const char* form;
    std::string program;
    std::string error;
  } forms[] = {
      {"two aliases of one event",
       WithMain("", "") + "Event arm.Done()\r\nEnd Event\r\nEvent arm.Arrived()\r\nEnd Event\r\n",
       "13 : event name declared twice"},
      {"a range in a case", WithMain("", "    Select Case n\r\n    Case 1 to 5\r\n        n = 0\r\n    End Select\r\n"),
       "11 : syntax error"},
      {"a literal past 64 bits", WithMain("", "    n = 18446744073709551617\r\n"),
       "10 : '18446744073709551617' is too large for an integer constant"},
      {"an unknown method", WithMain("", "    arm.Spin(1)\r\n"), "10 : Unknown peripheral command 'spin'"},
      {"an unknown event", WithMain("", "") + "Event arm.Landed()\r\nEnd Event\r\n",
       "11 : Unknown peripheral event name 'landed'"},
      {"a Sub named as a C type", WithMain("Sub Char()\r\nEnd Sub\r\n", ""),
       "9 : 'Char' is a name of C or of the run-time!"},
      {"a Function named as a run-time name", WithMain("Function Random() As Byte\r\n    Return 4\r\nEnd Function\r\n", ""),
       "9 : 'Random' is a name of C or of the run-time!"},
      {"a word not among the choices", WithMain("", "    lcd.SetFont(HUGE)\r\n"),
       "10 : 'HUGE' is not one of SMALL, LARGE"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    EXPECT_EQ(CompileErrors(f.program), Lines{f.error});
  }
}

// Four procedures each hold one mistake, and the compile must recover after each one and report
// exactly four errors.
TEST_F(Road, EachMistakeInItsOwnProcedureIsReportedAtItsLine) {
  const std::string program =
      "Dim n As Word\r\n"
      "Sub One()\r\n"
      "    n = = 1\r\n"
      "    n = 2\r\n"
      "End Sub\r\n"
      "Sub Two()\r\n"
      "    n = nn + 1\r\n"
      "End Sub\r\n"
      "Sub Three()\r\n"
      "    If n > Then\r\n"
      "        n = 3\r\n"
      "    End If\r\n"
      "End Sub\r\n"
      "Sub Main()\r\n"
      "    One()\r\n"
      "    n = ) 4\r\n"
      "    Two()\r\n"
      "End Sub\r\n";
  const Lines errors = CompileErrors(program);
  ASSERT_EQ(errors.size(), 4u) << testing::PrintToString(errors);
  // The mistakes are a doubled equals sign at 3, the unknown name nn at 7, a comparison with no
  // right side at 10, and a stray parenthesis in Main at 16.
  const int lines[] = {3, 7, 10, 16};
  // rfind from position 0 only checks that each error starts with its line number followed by " :
  // ".
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(errors[i].rfind(std::to_string(lines[i]) + " : ", 0), 0u) << errors[i];
  // The compile went on to the end: every procedure reached the C file.
  const std::string c = Read("~$$tmp1");
  for (const char* header : {"void one()", "void two()", "void three()", "void main()"})
    EXPECT_NE(c.find(header), std::string::npos) << header;
}

TEST_F(Road, TooDeepANestingStillWritesTheCFileAndTheMap) {
  // 300 nested parentheses must give the nesting error, yet the compile must still write both
  // output files.
  const std::string program =
      "Dim n As Word\r\nSub Main()\r\n    n = " + std::string(300, '(') + "1" + std::string(300, ')') + "\r\nEnd Sub\r\n";
  const Lines errors = CompileErrors(program);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("nesting too deep"), std::string::npos);
  EXPECT_TRUE(fs::exists(Path("~$$tmp1")));
  EXPECT_TRUE(fs::exists(Path("~$$map1")));
}

// Hobby programs written as a new user would: servo, display, serial, EEPROM,
// floats, strings, arrays by reference and events. A test per program, so
// that each runs beside the others.
std::vector<fs::path> HobbyPrograms() {
  // Every .brb file in ROAD_PROGRAMS becomes a case; sorting fixes the order, since
  // directory_iterator gives none.
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(ROAD_PROGRAMS))
    if (entry.path().extension() == ".brb") programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  return programs;
}

// At least ten programs must be found, so an empty or wrong folder fails here rather than quietly
// running fewer hobby builds.
TEST(RoadHobby, TheProgramsAreFound) { EXPECT_GE(HobbyPrograms().size(), 10u); }

class HobbyProgram : public Road, public testing::WithParamInterface<fs::path> {};

TEST_P(HobbyProgram, BuildsAnImage) {
  SCOPED_TRACE(GetParam().filename().string());
  // The file's bytes go in as the program text exactly as they stand.
  CompileBasic(plat::testing::ReadBytes(GetParam()));
  fs::remove(Path("~$$tmp1.MTP"));
  const tooltesting::ToolRun run = Build(WriteRoad());
  EXPECT_EQ(run.exitStatus, 0) << testing::PrintToString(run.Described());
  EXPECT_TRUE(fs::exists(Path("~$$tmp1.MTP")));
}

// HobbyPrograms is called when the suite is registered, before any test runs.
INSTANTIATE_TEST_SUITE_P(Every, HobbyProgram, testing::ValuesIn(HobbyPrograms()));

}  // namespace
