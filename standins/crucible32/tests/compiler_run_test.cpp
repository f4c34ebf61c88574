// The compiler program as the make file runs it: reports, object, listing and error log.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

#include "platform/process.h"
#include "scratch_folder.h"
#include "tooltesting/tool_run.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class CompilerRun : public testing::Test {
 protected:
  // TMP points into the folder, so that the tools' temporary files stay there too.
  void SetUp() override {
    unsetenv("TMP");
    scratch_.emplace();
    setenv("TMP", scratch_->Path().c_str(), 1);
    // Every case starts with no checks remembered.
    fs::create_directories(Path("cache"));
    setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
  }
  void TearDown() override {
    scratch_.reset();
    unsetenv("TMP");
    unsetenv("XDG_CACHE_HOME");
  }

  std::string Path(const std::string& name) const { return *scratch_ / name; }
  void Write(const std::string& name, const std::string& text) const { plat::testing::WriteBytes(Path(name), text); }
  std::string Read(const std::string& name) const { return plat::testing::ReadBytes(Path(name)); }

  // The command the IDE's make file gives, with the argument file it writes.
  tooltesting::ToolRun Compile(const std::string& source) const {
    Write("P", source);
    Write("~C1", " /CHIP=VK58G21 /NOLOGO /asm=\"" + Path("P.ASM") + "\" \"" + Path("P") + "\" \"" + Path("P.OBJ") +
                     "\"");
    return tooltesting::RunToolWithWindow(CRUCIBLE32_PATH,
                                          " /errlog=\"" + Path("P.LOG") + "\" @\"" + Path("~C1") + "\"");
  }

  std::optional<plat::testing::ScratchFolder> scratch_;
};

TEST_F(CompilerRun, AGoodFileGivesObjectListingAndAnEmptyLog) {
  const tooltesting::ToolRun run = Compile("short count;\r\nvoid main() {\r\n}\r\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.Described(), (Lines{"256 started 0", "256 text Compiling " + Path("P"), "256 finished 0"}));
  const std::string object = Read("P.OBJ");
  ASSERT_GE(object.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(object[0]), 0x80);
  EXPECT_EQ(object.substr(object.size() - 4), std::string("\x8A\x01\x00\x75", 4));
  EXPECT_NE(Read("P.ASM").find("@main:"), std::string::npos);
  EXPECT_TRUE(fs::exists(Path("P.LOG")));
  EXPECT_EQ(Read("P.LOG"), "");
}

TEST_F(CompilerRun, AnErrorLineNamesSourceAndLineAndLeavesNoObject) {
  Write("P.OBJ", "an older object");
  const tooltesting::ToolRun run = Compile("short count;\r\n\r\n#error no target yet\r\n");
  EXPECT_EQ(run.exitStatus, 1);
  const std::string error = "Error " + Path("P") + " 3 : #error no target yet";
  EXPECT_EQ(run.Described(), (Lines{"256 started 0", "256 text Compiling " + Path("P"), "256 text " + error,
                                    "256 finished 1"}));
  EXPECT_FALSE(fs::exists(Path("P.OBJ")));
  EXPECT_EQ(Read("P.LOG"), error + "\r\n");
}

TEST_F(CompilerRun, ArgumentsAndChipProblemsEndWithFailure) {
  Write("~C2", "/CHIP=VK99 \"" + Path("Q") + "\" \"" + Path("Q.OBJ") + "\"");
  Write("Q", "int a;\n");
  const tooltesting::ToolRun chip = tooltesting::RunToolWithWindow(CRUCIBLE32_PATH, "@\"" + Path("~C2") + "\"");
  EXPECT_EQ(chip.Described(), (Lines{"256 started 0", "256 text Compiling " + Path("Q"),
                                     "256 text Error : Unable to read the configuration of chip 'VK99'",
                                     "256 finished 1"}));
  EXPECT_FALSE(fs::exists(Path("Q.OBJ")));

  const tooltesting::ToolRun missing = tooltesting::RunToolWithWindow(CRUCIBLE32_PATH, "@\"" + Path("none") + "\"");
  EXPECT_EQ(missing.Described(), (Lines{"256 started 0", "256 text Error : Unable to open '" + Path("none") + "'",
                                        "256 finished 1"}));
}

// An object, listing or error log that cannot be written names itself once,
// the writer's reason after it, and the run fails.
TEST_F(CompilerRun, AnOutputThatCannotBeWrittenSaysWhy) {
  Write("S", "int a;\n");
  for (const auto& [object, listing, log, failed] :
       {std::tuple{"no/S.OBJ", "S.ASM", "S.LOG", "no/S.OBJ"}, std::tuple{"S.OBJ", "no/S.ASM", "S.LOG", "no/S.ASM"},
        std::tuple{"S.OBJ", "S.ASM", "no/S.LOG", "no/S.LOG"}}) {
    SCOPED_TRACE(failed);
    Write("~C4", "/CHIP=VK58G21 /asm=\"" + Path(listing) + "\" \"" + Path("S") + "\" \"" + Path(object) + "\"");
    const tooltesting::ToolRun run = tooltesting::RunToolWithWindow(
        CRUCIBLE32_PATH, " /errlog=\"" + Path(log) + "\" @\"" + Path("~C4") + "\"");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.Described(), (Lines{"256 started 0", "256 text Compiling " + Path("S"),
                                      "256 text Error : Unable to write '" + Path(failed) + "': No such file or directory",
                                      "256 finished 1"}));
  }
}

// A C file whose names make a record longer than an object may hold, or a
// name longer than its length byte: no object, and the line names the object
// and the record.
TEST_F(CompilerRun, AnObjectRecordThatCannotBeFramedIsNamed) {
  std::string manyNames;
  for (int i = 0; i < 200; ++i) manyNames += "int n" + std::to_string(i) + std::string(200, 'x') + ";\n";
  const struct {
    const char* what;
    std::string source;
    std::string said;
  } cases[] = {
      {"names past an object record", manyNames, "record 96H is 4"},
      {"a name past its length byte", "int " + std::string(300, 'n') + ";\n",
       "record 96H holds a name longer than the 255 bytes its length byte can say"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("T", c.source);
    Write("~C5", "/CHIP=VK58G21 \"" + Path("T") + "\" \"" + Path("T.OBJ") + "\"");
    const tooltesting::ToolRun run = tooltesting::RunToolWithWindow(CRUCIBLE32_PATH, "@\"" + Path("~C5") + "\"");
    EXPECT_EQ(run.exitStatus, 1);
    const std::string line = "256 text Error : Unable to write '" + Path("T.OBJ") + "': " + c.said;
    const Lines said = run.Described();
    ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[2].substr(0, line.size()), line);
    EXPECT_FALSE(fs::exists(Path("T.OBJ")));
  }
}

TEST_F(CompilerRun, WithoutAWindowTheStatusGoesToStandardError) {
  Write("~C3", "/CHIP=VK58G21 \"" + Path("R") + "\" \"" + Path("R.OBJ") + "\"");
  Write("R", "int a;\n");
  const tooltesting::ToolRun run = tooltesting::RunToolCapturingStderr(CRUCIBLE32_PATH, "@\"" + Path("~C3") + "\"");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError,
            "CRUCIBLE(0x0001,0x0000)\nCompiling " + Path("R") + "\nCRUCIBLE(0x8000,0x0000)\n");
  EXPECT_TRUE(fs::exists(Path("R.OBJ")));

  const tooltesting::ToolRun rejected = tooltesting::RunToolCapturingStderr(CRUCIBLE32_PATH, "/HIDE=zz @x");
  EXPECT_EQ(rejected.exitStatus, 2);
  EXPECT_EQ(rejected.standardError, "");
}


// The C is checked by a real C front end against the target headers: each
// error names the C file and line, the run finishes with 1 and no object.
TEST_F(CompilerRun, CMistakesAreErrorsAtTheirCLine) {
  struct Case {
    const char* what;
    std::string source;
    int line;           // 0: the source compiles
    std::string error;  // the start of the error's text
  };
  const Case cases[] = {
      {"run-time routines and System variables of the headers",
       "void main() {\r\n  _DELAY(10);\r\n  second = 1;\r\n  _DEBUG_OUT(&second, sizeof(second));\r\n}\r\n", 0, ""},
      {"an assembler block is not C", "void f()\r\n{\r\n#asm\r\n\tORG 0000H\r\n#endasm\r\n}\r\n", 0, ""},
      {"too many arguments", "int twice(int x) {\r\n  return x * 2;\r\n}\r\nvoid main() {\r\n  twice(3, 4);\r\n}\r\n",
       5, "too many arguments to function 'twice'"},
      {"a string without quotes", "void main() {\r\n  _M1_Print(0x61,(> Start));\r\n}\r\n", 2, "expected expression"},
      {"a name of the headers", "\r\nunsigned char second[11];\r\n", 2, "conflicting types for 'second'"},
  };
  for (const Case& c : cases) {
    Write("P.OBJ", "an older object");
    const tooltesting::ToolRun run = Compile(c.source);
    const Lines described = run.Described();
    if (c.line == 0) {
      EXPECT_EQ(run.exitStatus, 0) << c.what;
      EXPECT_TRUE(fs::exists(Path("P.OBJ"))) << c.what;
      continue;
    }
    EXPECT_EQ(run.exitStatus, 1) << c.what;
    EXPECT_FALSE(fs::exists(Path("P.OBJ"))) << c.what;
    ASSERT_GE(described.size(), 4u) << c.what;
    const std::string head = "256 text Error " + Path("P") + " " + std::to_string(c.line) + " : " + c.error;
    EXPECT_EQ(described[2].substr(0, head.size()), head) << c.what;
    EXPECT_EQ(described.back(), "256 finished 1") << c.what;
  }
}


// A host compiler that is no GCC of a known name (here a script in front of `cc`) is run as it
// is, and its errors still name the C line.
TEST_F(CompilerRun, AnyOtherHostCompilerIsRunAsItIs) {
  Write("hostcc", "#!/bin/sh\nexec cc \"$@\"\n");
  fs::permissions(Path("hostcc"), fs::perms::owner_all);
  setenv("BRIS_HOST_CC", Path("hostcc").c_str(), 1);
  const tooltesting::ToolRun bad = Compile("int twice(int x) {\r\n  return x * 2;\r\n}\r\nvoid main() {\r\n  twice(3, 4);\r\n}\r\n");
  const tooltesting::ToolRun good = Compile("short count;\r\nvoid main() {\r\n}\r\n");
  unsetenv("BRIS_HOST_CC");
  EXPECT_EQ(bad.exitStatus, 1);
  const Lines described = bad.Described();
  ASSERT_GE(described.size(), 4u);
  const std::string head = "256 text Error " + Path("P") + " 5 : too many arguments to function 'twice'";
  EXPECT_EQ(described[2].substr(0, head.size()), head);
  EXPECT_EQ(good.exitStatus, 0);
  EXPECT_EQ(good.Described().back(), "256 finished 0");
}

// A text the host compiler took is not checked again by the same compiler; a new text, a
// changed compiler and a rejected text are.
TEST_F(CompilerRun, OnlyANewTextOrCompilerIsCheckedAgain) {
  Write("countingcc", "#!/bin/sh\necho run >> '" + Path("runs") + "'\nexec cc \"$@\"\n");
  fs::permissions(Path("countingcc"), fs::perms::owner_all);
  setenv("BRIS_HOST_CC", Path("countingcc").c_str(), 1);
  const auto runs = [&] {
    const std::string text = fs::exists(Path("runs")) ? Read("runs") : std::string();
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  const std::string good = "short count;\r\nvoid main() {\r\n}\r\n";
  const std::string bad = "void main() {\r\n  undeclared = 1;\r\n}\r\n";
  struct Step {
    const char* what;
    std::string source;
    bool touchCompiler;
    int exitStatus;
    int runsAfter;
  } steps[] = {
      {"first build", good, false, 0, 1},
      {"unchanged rebuild", good, false, 0, 1},
      {"changed text", good + "short more;\r\n", false, 0, 2},
      {"the first text again", good, false, 0, 2},
      {"rejected text", bad, false, 1, 3},
      {"rejected text again", bad, false, 1, 4},
      {"compiler replaced", good, true, 0, 5},
  };
  for (const Step& step : steps) {
    if (step.touchCompiler) {
      Write("countingcc", Read("countingcc") + "# updated\n");
      fs::permissions(Path("countingcc"), fs::perms::owner_all);
    }
    const tooltesting::ToolRun run = Compile(step.source);
    EXPECT_EQ(run.exitStatus, step.exitStatus) << step.what;
    EXPECT_EQ(run.Described().back(), "256 finished " + std::to_string(step.exitStatus)) << step.what;
    EXPECT_EQ(runs(), step.runsAfter) << step.what;
  }
  unsetenv("BRIS_HOST_CC");
}

// The scratch copies of the syntax check do not outlive a stopped compiler:
// a caught stop removes them at once, and after a kill the next run clears them.
TEST_F(CompilerRun, AStoppedCompilerLeavesNoScratchCopies) {
  // A host compiler that says it has started and then hangs.
  Write("hangingcc", "#!/bin/sh\necho $$ > '" + Path("cc.pid.tmp") + "'\nmv '" + Path("cc.pid.tmp") + "' '" +
                         Path("cc.pid") + "'\nexec sleep 60\n");
  fs::permissions(Path("hangingcc"), fs::perms::owner_all);
  // The copies, in the folder of their run, and that folder.
  const auto scratchCopies = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_->Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("~cc", 0) == 0 || name.rfind("scratch-", 0) == 0) names.push_back(name);
    }
    return names;
  };
  for (const int stop : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(stop);
    Write("P", "short count;\r\nvoid main() {\r\n}\r\n");
    Write("~C1", " /CHIP=VK58G21 /NOLOGO \"" + Path("P") + "\" \"" + Path("P.OBJ") + "\"");
    setenv("BRIS_HOST_CC", Path("hangingcc").c_str(), 1);
    auto compiler = plat::ChildProcess::Start(CRUCIBLE32_PATH, "@\"" + Path("~C1") + "\"");
    unsetenv("BRIS_HOST_CC");
    ASSERT_TRUE(compiler);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits on the compiler's end between looks, so a compiler that ends early ends the wait too.
    while (!fs::exists(Path("cc.pid")) && std::chrono::steady_clock::now() < deadline &&
           !compiler->Wait(std::chrono::milliseconds(20))) {
    }
    ASSERT_TRUE(fs::exists(Path("cc.pid")));
    EXPECT_EQ(scratchCopies().size(), 3u);  // the C text and the messages of the check, and their folder
    kill(compiler->Pid(), stop);
    EXPECT_EQ(compiler->Wait(std::chrono::seconds(20)), 128 + stop);
    int hostPid = 0;
    std::ifstream(Path("cc.pid")) >> hostPid;
    if (hostPid > 0) kill(hostPid, SIGKILL);
    fs::remove(Path("cc.pid"));
    if (stop == SIGTERM) EXPECT_TRUE(scratchCopies().empty());
    // The next run clears what a killed one left.
    EXPECT_EQ(Compile("short count;\r\nvoid main() {\r\n}\r\n").exitStatus, 0);
    EXPECT_TRUE(scratchCopies().empty());
  }
}

}  // namespace
