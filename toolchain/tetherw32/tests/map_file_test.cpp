// The map file through the real program: its layout without banks, bit
// variables, the exchange sort of publics, and the map of a failed link.
#include <gtest/gtest.h>

#include "library_link.h"

namespace tether::testing {
namespace {

using toolshared::SegmentAttributes;

// One ROM bank of 4K words and the main RAM range alone: no bank columns.
toolshared::McuInformation SmallChip() {
  toolshared::McuInformation chip = TestChip();
  chip.romLast = 0x0FFF;
  chip.ramBanks.clear();
  return chip;
}

// Names 1 "CODE", 2 "DATA", 3 "code_a", 4 "loc_a", 5 "loc_b", 6 "flags". The
// local section loc_a calls loc_b; flags sits at 40H.
ObjectModuleWriter MappedModule(const toolshared::McuInformation& chip) {
  ObjectModuleWriter w;
  w.Theadr("a").McuInfo(chip).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_a", "loc_a", "loc_b", "flags"});
  w.SegDef({SegmentAttributes(1, 0), 0, 8, 3, 1});
  w.SegDef({SegmentAttributes(1, 3), 0, 2, 4, 2});
  w.SegDef({SegmentAttributes(1, 3), 0, 3, 5, 2});
  w.SegDef({SegmentAttributes(0, 0), 0x40, 1, 6, 2});
  // Two publics share an address; the exchange sort puts the later name first.
  w.PubDef(1, {{"_a", 1, 0}, {"_b", 1, 0}, {"_c", 0, 0}});
  w.PubDef(4, {{"_flag", 3, 2}});
  w.CallRel(2, {{0, 3}});
  w.LeData(1, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  return w.ModEnd();
}

TEST_F(LibraryLink, MapWithoutBanks) {
  LibraryLinkRun r = LinkWith({{"a", MappedModule(SmallChip())}}, {});
  ASSERT_EQ(r.run.exitStatus, 0) << ::testing::PrintToString(r.texts);
  const std::string a = Path("a.obj");
  EXPECT_EQ(r.map,
            "\nVarnek (R) Cross Linker Version 8.1\n"
            "Object module linker for Varnek microcontrollers\n"
            "Input Object File: " + a + "\n"
            "\n"
            "\n\n     Start     End      Length     Class      Name\n"
            "     0000h     0003h    0004h      CODE       code_a (" + a + ")\n"
            "     0040h     0040h    0001h      DATA       flags (" + a + ")\n"
            "\n"
            "     Local Sections\n\n     Start     End      Length     Class      Name\n"
            "     0003h     0004h    0002h      LOCAL      loc_a (" + a + ")\n"
            "     0000h     0002h    0003h      LOCAL      loc_b (" + a + ")\n"
            "\n"
            "     Public Symbols Information\n"
            "     Address            Public by Name\n"
            "     0001h              _a\n"
            "     0001h              _b\n"
            "     0000h              _c\n"
            "     0040h[3]           _flag\n"
            "\n"
            "     Address            Public by Value\n"
            "     0000h              _c\n"
            "     0001h              _b\n"
            "     0001h              _a\n"
            "     0040h[3]           _flag\n"
            "\n"
            "\nROM Usage Statistics\n"
            "     Size      Used     Percentage\n"
            "     1000h     0004h    0%\n"
            "\nRAM Usage Statistics\n"
            "     Size      Used     Percentage\n"
            "     0100h     0006h    2%\n"
            "\nCall Tree\n"
            "    loc_a\n"
            "        loc_b\n"
            "\nTETHER: Program entry point at section 'code_a' (address 0) of file '" + a + "'\n"
            "\nTotal 0 error(s), Total 0 Warning(s)\n");
}

TEST_F(LibraryLink, FatalErrorInPassTwoStillWritesTheMap) {
  ObjectModuleWriter w;
  w.Theadr("bad").McuInfo(TestChip()).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_bad"});
  w.SegDef({SegmentAttributes(1, 0), 0, 8, 3, 1});
  w.PubDef(1, {{"_bad", 0, 0}});
  w.LeData(9, 0, {1, 2});  // no section 9: pass 2 stops here
  LibraryLinkRun r = LinkWith({{"bad", w.ModEnd()}}, {});
  EXPECT_EQ(r.run.exitStatus, 1);
  const std::string fatal = "Error(L1009) : Illegal object file '" + Path("bad.obj") + "', RecType=a0\n";
  EXPECT_TRUE(Has(r.map, "     00h     0000h     0003h    0004h      CODE       code_bad (" + Path("bad.obj") + ")\n"));
  EXPECT_TRUE(Has(r.map, "     0000h              _bad\n"));
  EXPECT_TRUE(r.map.ends_with("\nCall Tree\n" + fatal + "\nTotal 1 error(s), Total 0 Warning(s)\n")) << r.map;
  EXPECT_FALSE(Has(r.map, "TETHER: Program entry point"));
  EXPECT_EQ(r.texts.back(), "\nTotal 1 error(s), Total 0 Warning(s)\n");
  EXPECT_EQ(r.texts[r.texts.size() - 2], fatal);
}

TEST_F(LibraryLink, MapNameFromTheMapOptionAndAFailedMap) {
  ObjectModuleWriter w = CodeModule("solo", {"_solo"});
  Save("solo.obj", w);
  tooltesting::ToolRun run = Link("/NOLOGO /MAP " + Quoted("solo.obj"));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(fs::exists(Path("solo.MAP")));

  // A folder in the map's place: the link ends with L1024 once.
  fs::create_directories(dir_ / "blocked.map");
  run = Link("/NOLOGO " + Quoted("solo.obj") + "," + Quoted("solo.tsk") + "," + Quoted("blocked.map"));
  EXPECT_EQ(run.exitStatus, 1);
  const Lines texts = Texts(run);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "Error(L1021) : Unable to open the map file '" + Path("blocked.map") + "': Is a directory\n") +
                std::count(texts.begin(), texts.end(),
                           "Error(L1024) : Unable to create the map file '" + Path("blocked.map") + "': Is a directory\n"),
            1);
}

// Each output the link cannot make names itself once, with the writer's reason after the message.
TEST_F(LibraryLink, AnOutputThatCannotBeMadeSaysWhy) {
  ObjectModuleWriter w = CodeModule("solo", {"_solo"});
  Save("solo.obj", w);
  struct Case {
    const char* outputs;  // the task, map and debug files after the object
    const char* missing;  // the one in a folder that does not exist
    std::string line;
  } cases[] = {
      {"no/solo.tsk", "no/solo.tsk", "Error(L1023) : Unable to create the task file '{}': No such file or directory\n"},
      {"solo.tsk,no/solo.map", "no/solo.map", "Error(L1024) : Unable to create the map file '{}': No such file or directory\n"},
      {"solo.tsk,solo.map,no/solo.dbg", "no/solo.dbg",
       "Error(L1022) : Unable to create the debug file '{}': No such file or directory\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.outputs);
    std::string command = "/NOLOGO " + Quoted("solo.obj");
    for (std::string_view rest = c.outputs; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      command += "," + Quoted(std::string(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const tooltesting::ToolRun run = Link(command);
    EXPECT_EQ(run.exitStatus, 1);
    c.line.replace(c.line.find("{}"), 2, Path(c.missing));
    const Lines texts = Texts(run);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), c.line), 1) << ::testing::PrintToString(texts);
  }
}

}  // namespace
}  // namespace tether::testing
