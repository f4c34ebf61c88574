// #define and #undef under #if, #ifdef, #ifndef, #elif and #else: a name is
// written as the definition that the branches the conditions select leave in
// force, as the board's C preprocessor reads the directives brisbc keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "compiled_program.h"
#include "hostrun/tool_folder.h"

namespace brisbc_test {
namespace {

namespace fs = std::filesystem;

// The names a board's own headers define, in a header the build includes
// and in one that only it includes.
constexpr int kSections = 11;
std::string BoardHeader() {
  std::string text =
      "/* A board's own names, beside the target header. */\n"
      "#ifndef BOARD_H\n#define BOARD_H\n"
      "#include \"Pins.H\"\n"
      "#define fastclock\n"
      "#define led \\\n  3\n"
      "#if LEDS > 1\n#define twoleds\n#endif\n"
      "/* #define commented */\n"
      "#define gone\n#undef gone\n";
  for (int i = 0; i < kSections; ++i) text += "#define hd" + std::to_string(i) + "\n";
  return text + "#endif\n";
}
std::string PinsHeader() {
  std::string text = "#define spare 1\n";
  for (int i = 0; i < kSections; ++i) text += "#define hn" + std::to_string(i) + " 2\n";
  return text;
}

// brisbc installed as the build's is, in `folder`, with `headers` (name,
// text) as its Include folder; the program's path.
std::string InstallBrisbc(const Scratch& folder, const std::vector<std::pair<std::string, std::string>>& headers) {
  const fs::path stage = fs::path(BRISBC_PATH).parent_path();
  const fs::path root(folder.Dir());
  std::error_code ec;
  fs::create_hard_link(BRISBC_PATH, root / "brisbc", ec);
  if (ec) fs::copy_file(BRISBC_PATH, root / "brisbc");
  for (const char* name : {"libmodcatalog.so", "libargcheck.so", "Def"}) fs::create_symlink(stage / name, root / name);
  fs::create_directory(root / "Include");
  for (const auto& [name, text] : headers) folder.Write("Include/" + name, text);
  return (root / "brisbc").string();
}

std::string TargetHeader() { return hostrun::FileText(std::string(BRISBC_TARGET_INCLUDE) + "/_Header16.H"); }

// brisbc with the board's headers in its Include folder beside the target
// header; made once for the test program.
const std::string& BoardBrisbc() {
  static Scratch folder;
  static const std::string program = [] {
    const std::string path = InstallBrisbc(
        folder, {{"_Header16.H", TargetHeader()}, {"Board.h", BoardHeader()}, {"Pins.H", PinsHeader()}});
    // Read-only: the build does not include it itself, only Board.h does.
    ::chmod(folder.Path("Include/Pins.H").c_str(), 0444);
    return path;
  }();
  return program;
}

TEST(ConditionalDefines, TheBranchTheConditionSelectsLeavesItsDefinitionInForce) {
  const struct {
    const char* directives;  // before "r = RATE"
    const char* statement;   // its C
  } cases[] = {
      {"#define FAST 1\n#if FAST\n#define RATE 9\n#else\n#undef RATE\n#define RATE 3\n#endif\n", "r=9;"},
      {"#define FAST 0\n#if FAST\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#define RATE 5\n#ifdef RATE\n#undef RATE\n#define RATE 6\n#endif\n", "r=6;"},
      {"#define RATE 5\n#ifndef RATE\n#undef RATE\n#define RATE 6\n#endif\n", "r=5;"},
      {"#define RATE 5\n#if 1\n#if 0\n#undef RATE\n#endif\n#elif 1\n#undef RATE\n#define RATE 1\n#endif\n", "r=5;"},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    r = RATE\nEnd Sub\n");
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.directives;
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.statement}) << k.directives;
  }
}

// A name the board's headers define, or may define, is tested as the C
// preprocessor has it after them.
TEST(ConditionalDefines, ANameOfTheBoardsHeadersIsTestedAsTheyLeaveIt) {
  const std::string unknown =
      " : whether the board's C compiler or headers define it is not known here: #define or #undef it before the test";
  const struct {
    const char* directives;  // before Main
    const char* statement;   // Main's one statement
    const char* c;           // its C, without an error
    int errorLine;
    std::string error;
  } cases[] = {
      {"#ifdef fastclock\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r = RATE", "r=9;", 0, ""},
      {"#ifndef led\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r = RATE", "r=3;", 0, ""},
      {"#ifdef spare\n#undef RATE\n#define RATE 9\n#endif\n", "r = RATE", "r=9;", 0, ""},
      {"#ifdef led\nDim q As Byte\n#endif\n", "q = 1", "q=1;", 0, ""},
      {"#ifdef twoleds\n#define RATE 9\n#endif\n", "r = 1", "", 3, "twoleds" + unknown},
      {"#ifndef Int\n#define RATE 9\n#endif\n", "r = 1", "", 3, "Int" + unknown},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    " + k.statement + "\nEnd Sub\n",
                      {}, BoardBrisbc());
    if (k.errorLine) {
      EXPECT_EQ(p.c.run.err, p.Errors({{k.errorLine, k.error}})) << k.directives;
      continue;
    }
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.directives;
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.c}) << k.directives;
  }
}

// What the headers leave undefined, or never define outside a comment, stays
// undefined; the program's own #undef and #define outweigh them.
TEST(ConditionalDefines, WhatTheHeadersLeaveUndefinedAndWhatTheProgramChangesStandsAsTheyLeaveIt) {
  const struct {
    const char* directives;
    const char* c;
  } cases[] = {
      {"#ifdef gone\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#ifdef commented\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#undef fastclock\n#ifdef fastclock\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#define Int\n#ifdef Int\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=9;"},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    r = RATE\nEnd Sub\n", {},
                      BoardBrisbc());
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.directives;
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.c}) << k.directives;
  }
}

// Which branch a condition over a variable selects is the board's to know:
// what it defines under it is refused, what lies beside it is not.
TEST(ConditionalDefines, ADefinitionUnderAConditionThatIsNoConstantIsRefusedAtItsLine) {
  CompiledProgram p(
      "Dim r As Byte\n"
      "#if r\n"
      "#define RATE 9\n"  // 3
      "#elif 0\n"
      "#else\n"
      "#undef RATE\n"  // 6
      "#endif\n"
      "#if 0\n"
      "#if r\n"
      "#define RATE 2\n"  // 10: dropped whatever r is
      "#endif\n"
      "#endif\n"
      "Sub Main()\n"
      "    r = 1\n"
      "End Sub\n");
  const std::string message =
      "a #define or #undef under a condition that is no constant leaves the definition in force unknown: write the "
      "#if or #elif with constants";
  EXPECT_EQ(p.c.run.err, p.Errors({{3, message}, {6, message}}));
}

// Procedures and declarations in a branch the conditions leave out are not
// in the program: not in the C, not in the procedures the IDE copies.
TEST(ConditionalDefines, WhatABranchTheConditionsLeaveOutHoldsIsNotInTheProgram) {
  const struct {
    const char* program;  // after "Dim r As Word"
    std::vector<std::string> statements;  // of every procedure
    std::vector<std::string> procedures;  // list 3
    const char* absent;                   // C the program must not hold
  } cases[] = {
      {"#define FAST 1\n#if FAST\nSub Blink()\n    r = 1\nEnd Sub\n#else\nSub Blink()\n    r = 2\nEnd Sub\n#endif\n"
       "Sub Main()\n    Blink\nEnd Sub\n",
       {"r=1;", "blink();"}, {"void blink()"}, "r=2;"},
      {"#define FAST 0\n#if FAST\nSub Blink()\n    r = 1\nEnd Sub\n#else\nSub Blink()\n    r = 2\nEnd Sub\n#endif\n"
       "Sub Main()\n    Blink\nEnd Sub\n",
       {"r=2;", "blink();"}, {"void blink()"}, "r=1;"},
      {"#if 0\nSub Spare()\n    r = 3\nEnd Sub\n#if 1\nDim q As Byte\n#endif\n#endif\nSub Main()\n    r = 4\nEnd Sub\n",
       {"r=4;"}, {}, "spare"},
      {"#if 0\nDim q As Byte\n#elif 1\nDim q As Long\n#else\nDim q As Word\n#endif\nSub Main()\n    q = 70000\nEnd Sub\n",
       {"q=70000;"}, {}, "char q"},
      {"#if 0\nSub Show(a As Byte)\n#else\nSub Show(a As Byte, b As Byte)\n#endif\n    r = a + b\nEnd Sub\n"
       "#ifdef NOWHERE\nFunction Twice(x As Byte) As Byte\n    Twice = x * 2\nEnd Function\n#endif\n"
       "Sub Main()\n    Show 1, 2\nEnd Sub\n",
       {"r=a+b;", "show(1,2);"}, {"void show(unsigned char a,unsigned char b)"}, "twice"},
      {"Sub Main()\n    r = 5\n#if 0\n    Bogus words\n    For r = 1 To 2\n#else\n    r = 6\n#endif\nEnd Sub\n",
       {"r=5;", "r=6;"}, {}, "bogus"},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Word\n") + k.program);
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.program;
    EXPECT_EQ(p.Statements(), k.statements) << k.program;
    EXPECT_EQ(p.Texts(3), k.procedures) << k.program;
    EXPECT_EQ(p.c.cText().find(k.absent), std::string::npos) << k.program << p.c.cText();
  }
}

// A call of a procedure only a left-out branch holds calls nothing: refused
// at the call, above the branch or below it.
TEST(ConditionalDefines, ACallOfAProcedureOnlyALeftOutBranchHoldsIsRefusedAtTheCall) {
  // Above the branch: one head, or two that differ, both left out.
  for (const char* program :
       {"Sub Main()\n    Spare\nEnd Sub\n#if 0\nSub Spare()\nEnd Sub\n#endif\n",
        "Sub Main()\n    Spare(1)\nEnd Sub\n#if 0\nSub Spare(a As Byte)\nEnd Sub\n#elif 0\nSub Spare(a As Word)\n"
        "End Sub\n#endif\n"}) {
    CompiledProgram above(program);
    EXPECT_EQ(above.c.run.err,
              above.Errors({{2, "Spare is in a branch that the #if conditions leave out: the program has no Spare to "
                                "call"}}))
        << program;
  }
  CompiledProgram below(
      "#if 0\n"
      "Sub Spare()\n"
      "End Sub\n"
      "#endif\n"
      "Sub Main()\n"
      "    Spare\n"
      "End Sub\n");
  const auto errors = ErrorsOf(below.c.run.err);
  ASSERT_FALSE(errors.empty()) << below.c.run.err;
  EXPECT_EQ(errors.front().first, 6) << below.c.run.err;
}

// A procedure's C as brisbc writes it, from its head to its closing brace.
std::string ProcedureC(const std::string& c, const std::string& head) {
  const std::size_t at = c.find(head);
  if (at == std::string::npos) return "";
  const std::size_t end = c.find("\n}", at);
  return end == std::string::npos ? c.substr(at) : c.substr(at, end + 2 - at);
}

// Heads of one name in branches of #if: a call above them is typed and checked
// by the head the conditions keep, as a call below them is, whatever the
// definitions in force at the #if (a name redefined after Main, a Float
// define, a Const).
TEST(ConditionalDefines, ACallAboveTheHeadsMeansTheOneTheConditionsKeep) {
  const struct {
    const char* top;      // definitions and Dims before Main
    const char* main;     // Main's body
    const char* heads;    // the procedures, under their directives
    const char* mainC;    // what Main's C holds
  } cases[] = {
      {"#define WIDE 0\nDim total As Long\n", "    total = Reading() + Reading()\n",
       "#if WIDE\nFunction Reading() As Long\n    Return 40000\nEnd Function\n#else\n"
       "Function Reading() As Word\n    Return 40000\nEnd Function\n#endif\n",
       "total=(long)(reading())+reading();"},
      {"#define WIDE 1\nDim total As Long\n", "    total = Reading() + Reading()\n",
       "#undef WIDE\n#define WIDE 0\n#if WIDE\nFunction Reading() As Long\n    Return 40000\nEnd Function\n#else\n"
       "Function Reading() As Word\n    Return 40000\nEnd Function\n#endif\n",
       "total=(long)(reading())+reading();"},
      {"#define BOARD 2\nDim hits As Byte\n", "    Tally(hits)\n",
       "#if BOARD = 1\nSub Tally(ByRef n As Word)\nEnd Sub\n#elif BOARD = 2\nSub Tally(ByRef n As Byte)\nEnd Sub\n"
       "#else\nSub Tally(ByRef n As Long)\nEnd Sub\n#endif\n",
       "tally(&hits);"},
      {"#define BOARD 2\nDim hits As Byte\n", "    Tally(hits)\n",
       "#if BOARD = 1\nSub Tally(ByRef n As Byte)\nEnd Sub\n#else\nSub Tally(ByVal n As Byte)\nEnd Sub\n#endif\n",
       "tally(hits);"},
      {"#define GAIN 0.5\nDim hits As Byte\n", "    Tally(hits)\n",
       "#if 1\n#if GAIN\nSub Tally(ByRef n As Byte)\nEnd Sub\n#else\nSub Tally(ByRef n As Word)\nEnd Sub\n#endif\n"
       "#endif\n",
       "tally(&hits);"},
      {"Const WIDE As Byte = 0\nDim total As Long\n", "    total = Reading() + Reading()\n",
       "#if WIDE > 0\nFunction Reading() As Long\n    Return 40000\nEnd Function\n#else\n"
       "Function Reading() As Word\n    Return 40000\nEnd Function\n#endif\n",
       "total=(long)(reading())+reading();"},
      {"#define SMALL\nDim level As Word\n", "    SetLevel(300)\n",
       "#ifndef SMALL\nSub SetLevel(ByVal v As Byte)\nEnd Sub\n#else\nSub SetLevel(ByVal v As Word)\nEnd Sub\n#endif\n",
       "setlevel(300);"},
  };
  for (const auto& k : cases) {
    const std::string main = std::string("Sub Main()\n") + k.main + "End Sub\n";
    CompiledProgram above(k.top + main + k.heads);
    CompiledProgram below(k.top + std::string(k.heads) + main);
    EXPECT_EQ(above.c.run.err, above.Errors({})) << k.top << k.heads;
    EXPECT_EQ(below.c.run.err, below.Errors({})) << k.top << k.heads;
    const std::string mainC = ProcedureC(above.c.cText(), "void main()");
    EXPECT_NE(mainC.find(k.mainC), std::string::npos) << mainC;
    EXPECT_EQ(mainC, ProcedureC(below.c.cText(), "void main()")) << k.heads;
  }
}

// The reading ahead of the parse that chooses the heads hands the catalog
// nothing: the global definitions and EEPROM data are the parse's, once each.
TEST(ConditionalDefines, ChoosingTheHeadsAheadLeavesTheCatalogsListsToTheParse) {
  CompiledProgram p(
      "Const WIDE As Byte = 0\nConst START As PersistentByte = 3\nDim total As Long\n"
      "Sub Main()\n    total = Reading()\nEnd Sub\n"
      "#if WIDE\nFunction Reading() As Long\n    Return 1\nEnd Function\n#else\n"
      "Function Reading() As Word\n    Return 2\nEnd Function\n#endif\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  EXPECT_EQ(p.Texts(2), (std::vector<std::string>{"#define _C_wide 0", "long total", "#if 0", "#else", "#endif"}));
  EXPECT_EQ(p.RomData().size(), 1u);
}

// Where the reading ahead of the parse does not decide which head is kept,
// a call above the heads cannot be typed by the right one: two heads that
// differ are refused at the later one, whether the board's C compiler
// decides (a variable) or the parse alone (a Const it takes, though late,
// after the procedures).
TEST(ConditionalDefines, HeadsThatDifferUnderAConditionNotDecidedAheadAreRefused) {
  const std::string main = "Sub Main()\n    total = Reading()\nEnd Sub\n";
  const std::string heads =
      "#if WIDE\nFunction Reading() As Long\n    Return 1\nEnd Function\n#else\n"  // from line 6
      "Function Reading() As Word\n    Return 2\nEnd Function\n#endif\n";          // 11
  CompiledProgram late("Dim total As Long\n" + main + "Const WIDE As Byte = 0\n" + heads);
  EXPECT_EQ(late.c.run.err,
            late.Errors({{5, "constant declaration must be in front of the program"},
                         {11, "Reading has heads that differ, and a call above them came before the #if that chooses "
                              "one was decided: decide it with #define values or Consts in front of the procedures, or "
                              "call Reading below its heads"}}));
  // Where the head the call was typed by is the one kept, the call stands.
  CompiledProgram first("Dim total As Long\n" + main + "Const WIDE As Byte = 1\n" + heads);
  EXPECT_EQ(ErrorsOf(first.c.run.err).size(), 1u) << first.c.run.err;
  const std::string undecided = "a procedure under a condition that is no constant: whether it is in the program is "
                                "not known here: write the #if or #elif with constants";
  CompiledProgram variable("Dim total As Long\nDim WIDE As Byte\n" + main + heads);
  const auto errors = ErrorsOf(variable.c.run.err);
  ASSERT_GE(errors.size(), 2u) << variable.c.run.err;
  EXPECT_EQ(errors[0], std::make_pair(7, undecided));
  EXPECT_EQ(errors[1], std::make_pair(11, std::string("Reading has heads that differ under a condition brisbc cannot "
                                                      "decide: which one a call means is not known here: write the #if "
                                                      "or #elif with constants")));
  // Heads that do not differ need no choice for the calls: only what the condition leaves unknown is refused.
  CompiledProgram same("Dim total As Long\nDim WIDE As Byte\n" + main +
                       "#if WIDE\nFunction Reading() As Word\n    Return 1\nEnd Function\n#else\n"
                       "Function Reading() As Word\n    Return 2\nEnd Function\n#endif\n");
  EXPECT_EQ(ErrorsOf(same.c.run.err).at(1), std::make_pair(11, undecided)) << same.c.run.err;
}

// Under a condition only the board's C compiler decides, what needs the
// decision is refused at its line; statements are left to the C compiler.
TEST(ConditionalDefines, WhatNeedsAConditionTheCompilerCannotDecideIsRefusedAtItsLine) {
  const std::string variable = " under a condition that is no constant: whether it is in the program is not known here: "
                               "write the #if or #elif with constants";
  const std::string untested =
      "twoleds : whether the board's C compiler or headers define it is not known here: #define or #undef it before "
      "the test";
  const struct {
    const char* program;  // after "Dim level As Byte"
    std::vector<std::pair<int, std::string>> errors;
  } cases[] = {
      {"#if level\nDim q As Byte\n#endif\nSub Main()\nEnd Sub\n", {{3, "a declaration" + variable}}},
      {"#if level > 1\n#else\nSub Blink()\nEnd Sub\n#endif\nSub Main()\nEnd Sub\n", {{4, "a procedure" + variable}}},
      {"#if 0\n#elif level\nFunction Twice(x As Byte) As Byte\n    Return x\nEnd Function\n#endif\nSub Main()\nEnd Sub\n",
       {{4, "a procedure" + variable}}},
      {"Sub Main()\n#if level\n    Dim q As Byte\n#endif\n    level = 1\nEnd Sub\n", {{4, "a declaration" + variable}}},
      {"#ifdef twoleds\nDim q As Byte\n#endif\nSub Main()\nEnd Sub\n", {{3, untested}}},
      {"#ifndef twoleds\n#else\nSub Blink()\nEnd Sub\n#endif\nSub Main()\nEnd Sub\n", {{4, untested}}},
      {"#ifdef twoleds\n#define RATE 2\n#endif\nSub Main()\nEnd Sub\n", {{3, untested}}},
      {"Sub Main()\n#ifdef twoleds\n    level = 2\n#else\n    level = 3\n#endif\n#if level\n    level = 4\n#endif\nEnd Sub\n",
       {}},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim level As Byte\n") + k.program, {}, BoardBrisbc());
    EXPECT_EQ(p.c.run.err, p.Errors(k.errors)) << k.program;
  }
}

// The C preprocessor reads whole numbers only: a condition over a Float or a
// character #define is decided at its line, one it cannot read is refused there.
TEST(ConditionalDefines, AConditionOverAFloatOrCharacterIsDecidedAtItsLine) {
  // The refusal names what in the condition the C preprocessor cannot read.
  const std::string unread =
      ": #if and #elif take whole numbers and their comparisons, as the C preprocessor reads them: test a #define of "
      "a whole number";
  const struct {
    const char* directives;  // at line 2, each branch defining RATE
    const char* line;        // the #if line of the C, when accepted
    const char* c;           // "r = RATE"
    std::vector<std::pair<int, std::string>> errors;
  } cases[] = {
      {"#define GAIN 2.5\n#if GAIN > 2.0\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "#if 1", "r=9;", {}},
      {"#define GAIN 2.5\n#if GAIN < 2\n#define RATE 9\n#elif GAIN = 2.5\n#define RATE 4\n#endif\n", "#if 0", "r=4;", {}},
      {"#define GAIN 2.5\n#if GAIN\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "#if 1", "r=9;", {}},
      {"#define GAIN 0.0\n#if GAIN\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "#if 0", "r=3;", {}},
      {"#define KEY \"A\"c\n#if KEY = 65\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "#if 1", "r=9;", {}},
      {"#define KEY \"A\"c\n#if KEY\n#define RATE 9\n#endif\n", "#if 'A'", "r=9;", {}},
      {"#define NAME \"OPEN\"\n#if NAME\nr = 1\n#endif\n", nullptr, nullptr, {{3, "NAME is a text" + unread}}},
      {"#define NAME \"OPEN\"\n#if 0\n#elif 1 + Name = 2\n#endif\n", nullptr, nullptr,
       {{4, "Name is a text" + unread}}},
      {"Dim f As Float\n#if f > 2.0\nr = 1\n#endif\n", nullptr, nullptr, {{3, "f is a Float variable" + unread}}},
      {"#if ABS(-2) > 1\nr = 1\n#endif\n", nullptr, nullptr, {{2, "ABS(...) is a call" + unread}}},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    r = RATE\nEnd Sub\n");
    if (!k.line) {
      // The first error is the condition's; what follows it is not the point here.
      const auto errors = ErrorsOf(p.c.run.err);
      ASSERT_FALSE(errors.empty()) << k.directives;
      EXPECT_EQ(errors.front(), k.errors.front()) << k.directives;
      continue;
    }
    EXPECT_EQ(p.c.run.err, p.Errors(k.errors)) << k.directives;
    const std::vector<std::string> lines = p.CLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), k.line), lines.end()) << k.directives << p.c.cText();
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.c}) << k.directives;
  }
}

// A Float #define tested alone holds when it is not zero; compared, it holds
// as the single-precision comparison does, equal values included. Each value
// is compared with each of the others and with itself, by every operator:
// each row holds or fails, and only the branches that hold are compiled.
TEST(ConditionalDefines, AFloatDefineIsTestedAsItsValueCompares) {
  const std::vector<std::string> values = {"0.5", "2.5", "0.0", "-0.5", "1e-3"};
  const struct {
    const char* op;
    bool (*holds)(float, float);
  } operators[] = {
      {">", [](float a, float b) { return a > b; }},   {"<", [](float a, float b) { return a < b; }},
      {"=", [](float a, float b) { return a == b; }},  {">=", [](float a, float b) { return a >= b; }},
      {"<=", [](float a, float b) { return a <= b; }}, {"<>", [](float a, float b) { return a != b; }},
  };
  for (const std::string& value : values) {
    const float gain = std::stof(value);
    std::vector<std::pair<std::string, bool>> rows = {{"GAIN", gain != 0}};  // each condition, and whether it holds
    for (const auto& o : operators)
      for (const std::string& other : values)
        rows.push_back({"GAIN " + std::string(o.op) + " " + other, o.holds(gain, std::stof(other))});
    // Row i sets r to i + 1 in its branch.
    std::string program = "#define GAIN " + value + "\nDim r As Word\nSub Main()\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
      program += "#if " + rows[i].first + "\n    r = " + std::to_string(i + 1) + "\n#endif\n";
    CompiledProgram p(program + "End Sub\n");
    ASSERT_EQ(p.c.run.err, p.Errors({})) << program;
    const std::vector<std::string> statements = p.Statements();
    std::vector<std::string> lines;  // the C preprocessor compares no floats: the #if lines carry the decisions
    for (const std::string& line : p.CLines())
      if (const std::size_t at = line.find("#if "); at != std::string::npos) lines.push_back(line.substr(at));
    ASSERT_EQ(lines.size(), rows.size()) << p.c.cText();
    std::size_t holding = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& [condition, holds] = rows[i];
      const std::string marker = "r=" + std::to_string(i + 1) + ";";
      const bool compiled = std::find(statements.begin(), statements.end(), marker) != statements.end();
      EXPECT_EQ(compiled, holds) << "#define GAIN " << value << ", #if " << condition;
      EXPECT_EQ(lines[i], holds ? "#if 1" : "#if 0") << "#define GAIN " << value << ", #if " << condition;
      holding += holds;
    }
    EXPECT_EQ(statements.size(), holding) << p.c.cText();
  }
}

// What lies beside brisbc: a missing run-time header is an error naming it
// where it decides a value; a header of the user's that includes the C
// compiler's own, or itself without end, changes nothing a branch of
// statements needs, and is read in bounded time.
TEST(ConditionalDefines, TheHeadersBesideTheCompilerChangeOnlyWhatTheyDecide) {
  const std::string statements =
      "Dim w1 As Word, w2 As Word\n"
      "Sub Main()\n"
      "#ifdef TESTING\n"
      "    w1 = 1\n"
      "#endif\n"
      "    debugout ABS(w1 + w2)\n"  // 6
      "End Sub\n";
  const std::string declaration =
      "Dim w1 As Word\n"
      "#ifdef TESTING\n"
      "Dim extra As Byte\n"  // 3
      "#endif\n"
      "Sub Main()\n"
      "    w1 = 1\n"
      "End Sub\n";
  const std::string loop = "#ifdef DEEP\n#endif\n#include \"loop.h\"\n#include \"loop.h\"\n";
  const std::string mylib = "#include <string.h>\n#define MYLIB 1\n";
  const struct {
    const char* name;
    const std::string& program;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<int, std::string>> errors;  // "@" stands for the Include folder's path
  } cases[] = {
      {"no run-time header", statements, {}, {{6, "@/_Header16.H cannot be read: the type of ABS's value is not known here"}}},
      {"no run-time header, a Dim under a test", declaration, {},
       {{3, "TESTING : @/_Header16.H cannot be read: whether it defines the name is not known here"}}},
      {"a header of the C compiler's own", statements, {{"_Header16.H", TargetHeader()}, {"mylib.h", mylib}}, {}},
      {"a header that includes itself", statements, {{"_Header16.H", TargetHeader()}, {"loop.h", loop}}, {}},
      {"a header that includes itself, a Dim under a test", declaration,
       {{"_Header16.H", TargetHeader()}, {"loop.h", loop}},
       {{3, "TESTING : whether the board's C compiler or headers define it is not known here: #define or #undef it "
            "before the test"}}},
  };
  for (const auto& k : cases) {
    Scratch folder;
    const std::string brisbc = InstallBrisbc(folder, k.headers);
    CompiledProgram p(k.program, {}, brisbc);
    std::vector<std::pair<int, std::string>> errors = k.errors;
    for (auto& [line, text] : errors)
      if (const std::size_t at = text.find('@'); at != std::string::npos)
        text = text.substr(0, at) + folder.Path("Include") + text.substr(at + 1);
    EXPECT_EQ(p.c.run.err, p.Errors(errors)) << k.name;
  }
}

// A program of random nestings of the directives, its names' definitions
// worked out apart from the compiler as the C preprocessor reads them: each
// branch sees the names in force where its block began, and the first branch
// whose condition holds leaves its own after #endif. The board's headers
// define "hd" and "hn" before the program's first line.
class NestingProgram {
 public:
  explicit NestingProgram(unsigned seed) : random_(seed) {}

  struct Use {
    int marker;
    std::optional<std::string> c;  // the statement's C where the branch is compiled
  };

  std::string Source() {
    std::string global = "Dim r As Byte, k As Byte, f As Float, s As String * 20, m As Word\n";
    State state = HeaderNames();
    Block(global, state, 0, true, "0", false);
    std::string main = "Sub Main()\n";
    UseEach(main, state, true, "0");
    for (int section = 1; section < kSections; ++section) {
      State inside = HeaderNames();
      Block(main, inside, 0, true, std::to_string(section), true);
      UseEach(main, inside, true, std::to_string(section));
    }
    return global + main + "End Sub\n";
  }
  const std::vector<Use>& Uses() const { return uses_; }

 private:
  enum Kind { kInteger, kCharacter, kFloat, kText, kBare };
  struct Definition {
    Kind kind;
    std::string value;  // as the #define line writes it
  };
  using State = std::map<std::string, Definition>;  // the names defined, by their base name
  static constexpr const char* kNames[] = {"v", "w", "c", "x", "t", "fa", "fb", "hd", "hn"};
  static constexpr int kNameCount = static_cast<int>(std::size(kNames));
  static State HeaderNames() { return {{"hd", {kBare, ""}}, {"hn", {kBare, ""}}}; }

  static Kind KindOf(const std::string& base) {
    if (base == "v" || base == "w") return kInteger;
    if (base == "c") return kCharacter;
    if (base == "x") return kFloat;
    if (base == "t") return kText;
    return kBare;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string NewValue(Kind kind) {
    const int n = Pick(40);
    switch (kind) {
      case kInteger: return std::to_string(n);
      case kCharacter: return "\"" + std::string(1, static_cast<char>('a' + n % 26)) + "\"c";
      case kFloat: return std::to_string(n) + ".5";
      case kText: return "\"" + std::string(1, static_cast<char>('A' + n % 26)) + std::to_string(n) + "\"";
      case kBare: return Pick(2) ? "" : std::to_string(n % 2);
    }
    return "";
  }

  // The C of "m = <marker>" and then of the use of `base`.
  void AddUse(std::string& out, const State& state, bool live, const std::string& base, const std::string& suffix) {
    const Definition& d = state.at(base);
    const int marker = static_cast<int>(uses_.size());
    static const std::map<Kind, std::string> target = {{kInteger, "r"}, {kCharacter, "k"}, {kFloat, "f"}, {kText, "s"}};
    out += "    m = " + std::to_string(marker) + "\n    " + target.at(d.kind) + " = " + base + suffix + "\n";
    std::optional<std::string> c;
    if (live) {
      switch (d.kind) {
        case kInteger: c = "r=" + d.value + ";"; break;
        case kCharacter: c = "k='" + d.value.substr(1, 1) + "';"; break;
        case kFloat: c = "f=" + d.value + ";"; break;
        default: c = "s[0]='" + d.value.substr(1, 1) + "';"; break;
      }
    }
    uses_.push_back({marker, c});
  }

  void UseEach(std::string& out, const State& state, bool live, const std::string& suffix) {
    for (const auto& [base, d] : state)
      if (d.kind != kBare) AddUse(out, state, live, base, suffix);
  }

  // A condition of #if or #elif over the integer names in force, and its value.
  std::string Condition(const State& state, const std::string& suffix, bool& value) {
    std::vector<std::pair<std::string, int>> integers;
    for (const char* name : {"v", "w"})
      if (state.count(name)) integers.push_back({name, std::stoi(state.at(name).value)});
    if (integers.empty() || Pick(4) == 0) {
      value = Pick(2) != 0;
      return value ? "1" : "0";
    }
    const auto& [name, held] = integers[static_cast<std::size_t>(Pick(static_cast<int>(integers.size())))];
    const int other = Pick(2) ? held : Pick(40);
    switch (Pick(3)) {
      case 0: value = held == other; return name + suffix + " = " + std::to_string(other);
      case 1: value = held != other; return name + suffix + " <> " + std::to_string(other);
      default: value = held > other; return name + suffix + " > " + std::to_string(other);
    }
  }

  // A run of items: definitions, removals, uses and nested blocks.
  void Block(std::string& out, State& state, int depth, bool live, const std::string& suffix, bool statements) {
    const int items = 1 + Pick(5);
    for (int i = 0; i < items; ++i) {
      const std::string base = kNames[Pick(kNameCount)];
      switch (Pick(depth < 3 ? 5 : 3)) {
        case 0: {
          // A name defined again is removed first, or it would be declared twice.
          if (state.count(base)) out += "#undef " + base + suffix + "\n";
          const Kind kind = KindOf(base);
          Definition d{kind, NewValue(kind)};
          out += "#define " + base + suffix + (d.value.empty() ? "" : " " + d.value) + "\n";
          state[base] = d;
          break;
        }
        case 1:
          out += "#undef " + base + suffix + "\n";
          state.erase(base);
          break;
        case 2:
          if (statements && state.count(base) && KindOf(base) != kBare) AddUse(out, state, live, base, suffix);
          break;
        default: {
          const State entry = state;
          std::optional<State> chosen;
          const int kind = Pick(3);
          const int elifs = Pick(3);
          const bool withElse = Pick(2) != 0;
          for (int branch = 0; branch <= elifs + (withElse ? 1 : 0); ++branch) {
            bool holds = true;
            if (branch == 0 && kind != 0) {
              const std::string name = kNames[Pick(kNameCount)];
              holds = entry.count(name) == (kind == 1 ? 1u : 0u);
              out += std::string(kind == 1 ? "#ifdef " : "#ifndef ") + name + suffix + "\n";
            } else if (branch <= elifs) {
              out += std::string(branch == 0 ? "#if " : "#elif ") + Condition(entry, suffix, holds) + "\n";
            } else {
              out += "#else\n";
            }
            const bool selected = !chosen && holds;
            State inside = entry;
            Block(out, inside, depth + 1, live && selected, suffix, statements);
            if (selected) chosen = inside;
          }
          out += "#endif\n";
          state = chosen ? *chosen : entry;
          break;
        }
      }
    }
  }

  std::mt19937 random_;
  std::vector<Use> uses_;
};

TEST(ConditionalDefines, RandomNestingsWriteEachNameAsThePreprocessorSelectsIt) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    NestingProgram program(seed);
    const std::string source = program.Source();
    CompiledProgram p(source, {}, BoardBrisbc());
    ASSERT_EQ(p.c.run.err, p.Errors({})) << source;
    const std::vector<std::string> statements = p.Statements();
    std::size_t at = 0;
    for (const NestingProgram::Use& use : program.Uses()) {
      const std::string marker = "m=" + std::to_string(use.marker) + ";";
      // A use in a branch the conditions leave out is not in the program.
      if (!use.c) {
        EXPECT_EQ(std::find(statements.begin(), statements.end(), marker), statements.end())
            << marker << " of seed " << seed << " in:\n" << source;
        continue;
      }
      while (at < statements.size() && statements[at] != marker) ++at;
      ASSERT_LT(at + 1, statements.size()) << marker << " missing in:\n" << p.c.cText() << "\nof:\n" << source;
      EXPECT_EQ(statements[at + 1].substr(0, use.c->size()), *use.c)
          << "the use after " << marker << " of seed " << seed << " in:\n" << source;
    }
  }
}

}  // namespace
}  // namespace brisbc_test
