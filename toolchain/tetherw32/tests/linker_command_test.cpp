// The linker's command line and batch file, through the real program.
#include <string>
#include <vector>

#include "linker_fixture.h"

namespace tether::testing {
namespace {

// The totals arrive as one text that begins with a newline.
const std::string kTotalsOneError = "\nTotal 1 error(s), Total 0 Warning(s)\n";
const std::string kTotalsClean = "\nTotal 0 error(s), Total 0 Warning(s)\n";

class LinkerCommand : public LinkerTest {
 protected:
  // Every test gets a.obj, a module with nothing past ModuleStart before its end record.
  void SetUp() override {
    LinkerTest::SetUp();
    auto w = ModuleStart("a");
    w.ModEnd();
    Save("a.obj", w);
  }
  // The last text of a good link names section code_a of a.obj at address 0.
  std::string EntryLine() const {
    return "\nTETHER: Program entry point at section 'code_a' (address 0) of file '" + Path("a.obj") + "'\n";
  }
};

TEST_F(LinkerCommand, BatchWithOneObjectLinksQuietly) {
  WriteText("one.bat", Quoted("a.obj") + "\r\n;\r\n");
  tooltesting::ToolRun run = Link("/NOLOGO @" + Quoted("one"));
  // A clean one-object link gives: started, "Linking...", two notices, totals, entry point, and
  // finished with status 0.
  EXPECT_EQ(run.Described(), (Lines{"4 started 0", "4 text Linking...\n", "4 notice 0", "4 notice 0",
                                    "4 text " + kTotalsClean, "4 text " + EntryLine(), "4 finished 0"}));
  EXPECT_EQ(run.exitStatus, 0);
  // Each message carries the run's window handle as wParam.
  for (const auto& m : run.messages) EXPECT_EQ(m.wParam, run.window);
}

TEST_F(LinkerCommand, BannerUnlessNologo) {
  // Without /NOLOGO the banner text follows "Linking...".
  tooltesting::ToolRun run = Link(Quoted("a.obj"));
  Lines texts = Texts(run);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Linking...\n");
  EXPECT_EQ(texts[1], "\nVarnek (R) Cross Linker Version 8.1\n");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST_F(LinkerCommand, UsageTextEndsWithoutFinished) {
  const Lines usage = {"Usage: \n\n",
                       "TETHER  \n",
                       "TETHER [/option] objectfile [,taskfile [,mapfile [,dbgfile [,libraryfiles]]] [;]\n",
                       "TETHER [/option] @batchfile\n\n",
                       "Valid options are: \n",
                       "  /MAP \n",
                       "  /ADDR:section_name=address[,section_name:address]...\n",
                       "  /HELP\n",
                       "  /?   \n",
                       "  /NOLOGO\n"};
  // "/?", "-help" and mixed-case "/HeLp", with or without a trailing blank, all print the usage.
  // They send no finished message and still exit 0.
  for (const char* text : {"/?", "/NOLOGO -help", "/HeLp " }) {
    tooltesting::ToolRun run = Link(text);
    Lines expected = {"4 started 0"};
    for (const std::string& line : usage) expected.push_back("4 text " + line);
    EXPECT_EQ(run.Described(), expected) << text;
    EXPECT_EQ(run.exitStatus, 0) << text;
  }
}

// Only the last three described lines are checked: the error, the totals with one error, and
// "finished 1".
TEST_F(LinkerCommand, GrammarErrors) {
  WriteText("twotask.bat", Quoted("a.obj") + ",\n" + Quoted("x.tsk") + " " + Quoted("y.tsk") + "\n;\n");
  WriteText("comma.bat", ",\n" + Quoted("a.obj") + "\n;\n");
  WriteText("plus.bat", Quoted("a.obj") + ",\n+" + Quoted("x.tsk") + "\n;\n");
  WriteText("open.bat", "\"" + Path("a.obj") + "\n;\n");
  WriteText("nothing.bat", ";\n");
  // A 600-character name is rejected both in a batch file and on the command line.
  WriteText("long.bat", "\"" + std::string(600, 'a') + "\"\n;\n");
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"/NOLOGO", "Error(L1008) : Command line syntax error\n"},
      {"/NOLOGO ,", "Error(L1008) : Command line syntax error\n"},
      {"/NOLOGO /ADDR:a=12345 " + Quoted("a.obj"), "Error(L1004) : Illegal section address '12345'\n"},
      {"/NOLOGO /ADDR:a=12g4 " + Quoted("a.obj"), "Error(L1004) : Illegal section address '12g4'\n"},
      {"/NOLOGO /ADDR:=0100 " + Quoted("a.obj"), "Error(L1008) : Command line syntax error\n"},
      {"/NOLOGO /X " + Quoted("a.obj"), "Error(L1007) : Illegal file name 'X'\n"},
      {"/NOLOGO \"\"", "Error(L1007) : Illegal file name ''\n"},
      {"/NOLOGO " + Quoted("a.obj") + " junk", "Error(L1007) : Illegal file name '" + Path("a.obj") + "'\n"},
      {"/NOLOGO " + Quoted("a.obj") + "+" + Quoted("b.obj"), "Error(L1007) : Illegal file name '" + Path("a.obj") + "'\n"},
      {"/NOLOGO " + Quoted("a.obj") + ",\"\"", "Error(L1008) : Command line syntax error\n"},
      {"/NOLOGO " + Quoted("a.obj") + ",,,\"d\";", "Error(L1007) : Illegal file name 'd'\n"},
      {"/NOLOGO \"" + Path("a.obj"), "Error(L1007) : Illegal file name '" + Path("a.obj") + "'\n"},
      {"/NOLOGO \"" + std::string(600, 'a') + "\"", "Error(L1007) : Illegal file name '" + std::string(600, 'a') + "'\n"},
      {"/NOLOGO @" + Quoted("missing"), "Error(L1006) : Batch file '" + Path("missing") + ".BAT'  is not found\n"},
      {"/NOLOGO @" + Path("one.bat"), "Error(L1008) : Command line syntax error\n"},
      {"/NOLOGO @" + Quoted("twotask.bat"), "Error(L1027) : Syntax error in batch file '" + Path("twotask.bat") + "'\n"},
      {"/NOLOGO @" + Quoted("comma.bat"), "Error(L1027) : Syntax error in batch file '" + Path("comma.bat") + "'\n"},
      {"/NOLOGO @" + Quoted("plus.bat"), "Error(L1027) : Syntax error in batch file '" + Path("plus.bat") + "'\n"},
      {"/NOLOGO @" + Quoted("open.bat"), "Error(L1027) : Syntax error in batch file '" + Path("open.bat") + "'\n"},
      {"/NOLOGO @" + Quoted("long.bat"), "Error(L1027) : Syntax error in batch file '" + Path("long.bat") + "'\n"},
      {"/NOLOGO @" + Quoted("nothing.bat"), "Error(L1001) : No object files specified\n"},
      {"/NOLOGO " + Quoted("a.obj") + ",,,,\"nolib\"", "Error(L1013) : Library file 'nolib' does not exist\n"},
      {"/NOLOGO " + Quoted("none.obj"), "Error(L1002) : Unable to find the object file '" + Path("none.obj") +
                                            "' during pass1\n"},
  };
  for (const Case& c : cases) {
    tooltesting::ToolRun run = Link(c.text);
    // lines.size() is at least 4, so indexing from the end cannot go before the start.
    Lines lines = run.Described();
    ASSERT_GE(lines.size(), 4u) << c.text;
    EXPECT_EQ(lines[lines.size() - 3], "4 text " + c.error) << c.text;
    EXPECT_EQ(lines[lines.size() - 2], "4 text " + kTotalsOneError) << c.text;
    EXPECT_EQ(lines.back(), "4 finished 1") << c.text;
    EXPECT_EQ(run.exitStatus, 1) << c.text;
  }
}

TEST_F(LinkerCommand, NologoCountsOnlyBehindTheHideSwitch) {
  // Run without the window, /NOLOGO does not count: the full banner still reaches stderr, and
  // "NOLOGO" is taken as a file name.
  tooltesting::ToolRun run = tooltesting::RunToolCapturingStderr(TETHERW32_PATH, "/NOLOGO " + Quoted("a.obj"));
  EXPECT_EQ(run.standardError, "Linking...\n\nVarnek (R) Cross Linker Version 8.1\n"
                               "Object module linker for Varnek microcontrollers\n"
                               "Error(L1007) : Illegal file name 'NOLOGO'\n" + kTotalsOneError);
  EXPECT_EQ(run.exitStatus, 1);
}

TEST_F(LinkerCommand, LibrariesAlongVklib) {
  // a.obj has no externals, so the empty files are never read as libraries. Only finding them
  // matters, and "MYLIB" is found as lib/MYLIB.LIB.
  WriteText("lib/MYLIB.LIB", "");
  WriteText("own.lib", "");
  WriteText("ide.bat", Quoted("a.obj") + ",\r\n,\r\n,\r\n,\r\n\"MYLIB\"+\r\n" + Quoted("own.lib") + "+\r\n;\r\n");
  tooltesting::ToolRun run = Link("/NOLOGO @" + Quoted("ide.bat"));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(Texts(run), (Lines{"Linking...\n", kTotalsClean, EntryLine()}));
}

}  // namespace
}  // namespace tether::testing

namespace tether::testing {
namespace {

TEST_F(LinkerCommand, RunByTheBuilderAsTheIdesMakeFileSaysIt) {
  fs::create_directories(dir_ / "bin");
  // The builder reaches the linker through VKBIN, even though the make file writes TETHERW32.EXE.
  fs::create_symlink(TETHERW32_PATH, dir_ / "bin" / "TetherW32");
  setenv("VKBIN", Path("bin").c_str(), 1);
  WriteText("link.bat", Quoted("a.obj") + ",\r\n" + Quoted("a.TSK") + ",\r\n,\r\n,\r\n;\r\n");
  WriteText("p.mak", "# Generated by VK-Sorrel. DO NOT modify!\n" + Path("a.TSK") + " :  /\n" + Quoted("a.obj") +
                         "\nTETHERW32.EXE /NOLOGO /ADDR:Master_OS=0000,@_event_os=03e0 @" + Quoted("link.bat") +
                         "\n:CheckBreak\n");
  // The builder's own started and text messages come first, and the linker's messages sit between
  // them and the builder's finished.
  tooltesting::ToolRun run = tooltesting::RunToolWithWindow(FERRULE32_PATH, "/All " + Quoted("p.mak"));
  // The fixture object has neither of the sections that the IDE places.
  EXPECT_EQ(run.Described(),
            (Lines{"16 started 0", "16 text Building...", "4 started 0", "4 text Linking...\n", "4 notice 0",
                   "4 notice 0", "4 text Warning(L3001) : Specified section 'Master_OS' does not exist\n",
                   "4 notice 0", "4 text Warning(L3001) : Specified section '@_event_os' does not exist\n",
                   "4 notice 0", "4 text \nTotal 0 error(s), Total 2 Warning(s)\n", "4 text " + EntryLine(),
                   "4 finished 0", "16 finished 0"}));
}

}  // namespace
}  // namespace tether::testing
