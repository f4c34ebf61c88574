// What the command line and the batch file leave in the link settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "file_names.h"
#include "linker_fixture.h"

namespace tether::testing {
namespace {

// Runs the parser inside the test process instead of starting the program, so the settings can be
// inspected field by field.
class Settings : public LinkerTest {
 protected:
  LinkSettings Parse(const std::string& text) {
    LinkSettings settings;
    ::testing::internal::CaptureStderr();
    ParseOutcome outcome = ParseLinkerCommandLine(text, settings, messages_);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, ParseOutcome::kLink) << text;
    // Default names are derived only when at least one object was read. An empty list is left as
    // parsed.
    if (!settings.objects.empty()) ApplyDefaultNames(settings);
    return settings;
  }
  // Shared by Parse and the ResolveLibraries call in a test, so both report into the same place.
  LinkerMessages messages_;
};

TEST_F(Settings, DefaultNamesAndExtensions) {
  struct Case {
    std::string text;
    std::vector<std::string> objects;
    std::string task, map, debug;
  };
  // "/p/a" gains ".OBJ", and the task takes the first object's stem with ".TSK". In "/p.d/a.o" the
  // dot in the folder is not read as an extension. A map appears only through /MAP, /m or a third
  // field, and given extensions such as "t.x" are kept.
  const std::vector<Case> cases = {
      {"\"/p/a\"", {"/p/a.OBJ"}, "/p/a.TSK", "", ""},
      {"\"/p.d/a.o\"", {"/p.d/a.o"}, "/p.d/a.TSK", "", ""},
      {"/MAP \"/p/a.o\"", {"/p/a.o"}, "/p/a.TSK", "/p/a.MAP", ""},
      {"/m \"/p/a.o\",\"/q/t\"", {"/p/a.o"}, "/q/t.TSK", "/q/t.MAP", ""},
      {"\"/p/a.o\" , \"/q/t.x\" , \"/q/m\" , \"/q/d\" ", {"/p/a.o"}, "/q/t.x", "/q/m.MAP", "/q/d.DBG"},
      {"\"/p/a.o\",,,\"/q/d.y\"", {"/p/a.o"}, "/p/a.TSK", "", "/q/d.y"},
  };
  for (const Case& c : cases) {
    LinkSettings s = Parse(c.text);
    EXPECT_EQ(s.objects, c.objects) << c.text;
    EXPECT_EQ(s.taskFile, c.task) << c.text;
    // A flag that is off is compared as an empty name, whatever the file field holds.
    EXPECT_EQ(s.mapFlag ? s.mapFile : "", c.map) << c.text;
    EXPECT_EQ(s.debugFlag ? s.debugFile : "", c.debug) << c.text;
  }
}

TEST_F(Settings, SectionAddresses) {
  // Both "/ADDR:" and "-addr:" are accepted. Values are hex: "03e0" is 0x3E0, and " 1f" after '='
  // is still 0x1F.
  LinkSettings s = Parse("/ADDR:Master_OS=0000,@_event_os=03e0 -addr:x= 1f, y=FFFF \"a.o\"");
  ASSERT_EQ(s.sectionAddresses.size(), 4u);
  EXPECT_EQ(s.sectionAddresses[0].name, "Master_OS");
  EXPECT_EQ(s.sectionAddresses[0].address, 0x0000);
  EXPECT_EQ(s.sectionAddresses[1].name, "@_event_os");
  EXPECT_EQ(s.sectionAddresses[1].address, 0x03E0);
  EXPECT_EQ(s.sectionAddresses[2].name, "x");
  EXPECT_EQ(s.sectionAddresses[2].address, 0x1F);
  EXPECT_EQ(s.sectionAddresses[3].name, " y");  // the blank after the comma stays with the name
  EXPECT_EQ(s.sectionAddresses[3].address, 0xFFFF);
  EXPECT_EQ(s.objects, std::vector<std::string>{"a.o"});
}

TEST_F(Settings, BatchFileAsTheIdeWritesIt) {
  // The library files exist but are empty; only their paths matter to ResolveLibraries.
  WriteText("lib/~Temp.a", "");
  WriteText("lib/KSM.lib", "");
  WriteText("ide.bat", "\"/p/main.obj\"+\r\n\"/p/os.obj\",\r\n\"/p/main.TSK\",\r\n,\r\n,\r\n\"" + Path("lib/~Temp.a") +
                           "\"+\r\n\"KSM.lib\"+\r\n;\r\n");
  // The batch is named without its extension and is still found as ide.bat.
  LinkSettings s = Parse("@" + Quoted("ide"));
  EXPECT_EQ(s.objects, (std::vector<std::string>{"/p/main.obj", "/p/os.obj"}));
  EXPECT_EQ(s.taskFile, "/p/main.TSK");
  EXPECT_FALSE(s.mapFlag);
  EXPECT_FALSE(s.debugFlag);
  ASSERT_TRUE(ResolveLibraries(s, messages_));
  // The bare "KSM.lib" resolves to the copy under the lib folder.
  EXPECT_EQ(s.libraries, (std::vector<std::string>{Path("lib/~Temp.a"), Path("lib/KSM.lib")}));
}

TEST_F(Settings, BatchFieldsAcrossLines) {
  // A leading "+", blank lines, and "+" at the start of the debug field are all accepted. Fields
  // past the libraries, such as "ignored", leave no trace.
  WriteText("b.bat", "+ \"a.o\" +\n\n  \"b.o\" , \"t.x\" ,\"m.x\",+\"d.x\",\"l1.lib\"+\n\"l2.lib\",\"ignored\"\n");
  LinkSettings s = Parse("@" + Quoted("b.bat"));
  EXPECT_EQ(s.objects, (std::vector<std::string>{"a.o", "b.o"}));
  EXPECT_EQ(s.taskFile, "t.x");
  EXPECT_EQ(s.mapFile, "m.x");
  EXPECT_EQ(s.debugFile, "d.x");
  EXPECT_EQ(s.libraries, (std::vector<std::string>{"l1.lib", "l2.lib"}));
}

}  // namespace
}  // namespace tether::testing
