// The event-OS generator over small compiles of our own: list files, module
// archives and brisbc-style C files written by the test, the final C file
// compared with golden files, and every line pair checked against both files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "catalog/ex_ptr_list.h"
#include "catalog/global_lists.h"
#include "catalog/module.h"
#include "event_os_source.h"
#include "platform/lines.h"
#include "scratch_folder.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using catalog::EventGroupRecord;
using catalog::PeripheralNameRecord;
using catalog::RunTimeEventRecord;

// A module type with `eventGroup` event numbers.
std::string Definition(const std::string& name, int eventGroup) {
  // Builds a definition text with CR LF line ends and with both EventGroup and Total set to the
  // same count; Definition("Motor", 2) gives
  // "[Peripheral]\r\nName=Motor\r\n\r\n[Event]\r\nEventGroup=2\r\nTotal=2\r\n".
  return "[Peripheral]\r\nName=" + name + "\r\n\r\n[Event]\r\nEventGroup=" + std::to_string(eventGroup) +
         "\r\nTotal=" + std::to_string(eventGroup) + "\r\n";
}

// One simulated compile: Run turns each vector into its own list file and turns cText into the C
// file that the generator reads beside them.
struct Compile {
  std::vector<PeripheralNameRecord> peripherals;
  std::vector<EventGroupRecord> groups;
  std::vector<RunTimeEventRecord> events;
  std::vector<std::string> globals;
  std::vector<std::string> functions;
  std::string cText;  // LF line ends; written with CR LF as brisbc does
};

// Builds a group record named "_M<id>E" for one instance; Group("wide", "far", 2, {1, 8}) gives
// the name "_M2E" with flags 0 and 7 set.
EventGroupRecord Group(const std::string& type, const std::string& instance, std::uint16_t id,
                       std::initializer_list<int> usedNumbers) {
  EventGroupRecord g{type, "_M" + std::to_string(id) + "E", instance, 0, id, {}};
  // The numbers passed in count from 1, so number 1 sets flag 0.
  for (int n : usedNumbers) g.SetEventFlag(n - 1);
  return g;
}

// `number` counts from 1, as the C names do; the record holds it from 0.
RunTimeEventRecord Event(const std::string& instance, std::uint16_t id, std::uint16_t number, std::uint16_t group) {
  // Event("far", 2, 8, 1) stores eventNumber 7 and eventGroup 1; moduleId keeps only the low 8
  // bits of id.
  RunTimeEventRecord r;
  r.instanceName = instance;
  r.moduleId = static_cast<std::uint8_t>(id);
  // The subtraction happens in int, so a number of 0 would wrap to 65535 when cast back to
  // uint16_t.
  r.eventNumber = static_cast<std::uint16_t>(number - 1);
  r.eventGroup = group;
  return r;
}

// Each test gets a scratch tree with prog/Def, prog/Include, tmp and work, TMP pointed at
// scratch/tmp, and archives for four module types.
class EventOsSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old TMP value is kept so that TearDown can put it back, or remove TMP if it was not set.
    const char* tmp = std::getenv("TMP");
    if (tmp) savedTmp_ = tmp;
    // The folders must exist before TMP points into them and before Module writes archives under
    // prog/Def.
    for (const char* folder : {"prog/Def", "prog/Include", "tmp", "work"}) fs::create_directories(scratch_ / folder);
    // Run saves its list files into this same tmp folder.
    setenv("TMP", (scratch_ / "tmp").c_str(), 1);
    // Motor has 2 event numbers, Panel 1, Wide 10 and Quiet 0; the tests name these types in lower
    // case.
    Module("Motor", 2);
    Module("Panel", 1);
    Module("Wide", 10);
    Module("Quiet", 0);
  }
  void TearDown() override {
    // Releases the run-time event list so that nothing from this test reaches the next one.
    FreeRunTimeEventList();
    if (savedTmp_)
      setenv("TMP", savedTmp_->c_str(), 1);
    else
      unsetenv("TMP");
  }

  // Joins onto the scratch root and converts the result to a string for the platform helpers.
  std::string Path(const std::string& relative) const { return scratch_ / relative; }
  // The trailing slash is kept; prog/Def and prog/Include sit below this folder.
  std::string Program() const { return scratch_ / "prog/"; }

  // The definition is written as text, parsed back by CModule and saved as prog/Def/<name>.arf; a
  // failed ASSERT here leaves only this helper, not the calling test.
  void Module(const std::string& name, int eventGroup) const {
    const std::string text = Path("work/" + name + ".txt");
    plat::testing::WriteBytes(text, Definition(name, eventGroup));
    catalog::CModule module;
    ASSERT_EQ(module.ReadDefinitionFile(text), 1u);
    ASSERT_EQ(module.WriteArchive(Path("prog/Def/" + name + ".arf")), 1u);
  }

  // The list's path is the folder plus the fixed file name for its type; every record must append,
  // and the save must return 1.
  static void Save(std::int32_t type, const std::vector<catalog::ListRecord>& records, const std::string& folder) {
    catalog::CExPtrList list;
    list.listType = type;
    list.path = folder + std::string(catalog::ListFileName(type));
    for (const auto& r : records) ASSERT_TRUE(list.Append(r));
    ASSERT_EQ(catalog::SaveListFile(list), 1);
  }

  // Writes the compile's list files and C file, runs the generator.
  EventOsRun Run(const Compile& c) {
    const std::string folder = Path("tmp/");
    // The typed records are copied into the generic ListRecord form that Save takes.
    std::vector<catalog::ListRecord> events(c.events.begin(), c.events.end());
    std::vector<catalog::ListRecord> groups(c.groups.begin(), c.groups.end());
    std::vector<catalog::ListRecord> peripherals(c.peripherals.begin(), c.peripherals.end());
    std::vector<catalog::ListRecord> globals, functions;
    // Each byte becomes one char16_t, so texts keep their meaning only while they stay ASCII, as
    // they do in every test here.
    for (const auto& t : c.globals) globals.push_back(catalog::TextRecord{std::u16string(t.begin(), t.end())});
    for (const auto& t : c.functions) functions.push_back(catalog::TextRecord{std::u16string(t.begin(), t.end())});
    // All five lists are saved on every run, including empty ones.
    Save(catalog::kRunTimeEventList, events, folder);
    Save(catalog::kEventGroupList, groups, folder);
    Save(catalog::kGlobalDefineList, globals, folder);
    Save(catalog::kFunctionNameList, functions, folder);
    Save(catalog::kPeripheralNameList, peripherals, folder);
    std::string crlf;
    // Each LF becomes CR LF: "a\nb" becomes "a\r\nb", matching how brisbc writes its file.
    for (char ch : c.cText) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    plat::testing::WriteBytes(Path("work/prog.C"), crlf);
    // The generator gets the program folder, the final file to write and brisbc's C file; the
    // returned EventOsRun carries a result code and a message.
    return GenerateEventOsSource(Program(), Path("work/final.c"), Path("work/prog.C"));
  }

  // The bytes are read raw, so CR LF endings take part in every comparison.
  std::string Final() const { return plat::testing::ReadBytes(Path("work/final.c")); }

  // The final file against its golden file; BRIS_UPDATE_GOLDEN=1 rewrites it.
  void ExpectGolden(const std::string& name) const {
    // GOLDEN_DIR must be defined when the test is built.
    const std::string golden = std::string(GOLDEN_DIR) + "/eventos/" + name + ".c";
    // Only the variable's presence is checked, so any value, even 0, rewrites the golden file and
    // the comparison that follows then passes.
    if (std::getenv("BRIS_UPDATE_GOLDEN")) plat::testing::WriteBytes(golden, Final());
    EXPECT_EQ(Final(), plat::testing::ReadBytes(golden)) << name;
  }

  // Every pair names a line of brisbc's file and the same text in the final
  // file; the enumeration block's own opening and closing lines excepted.
  void ExpectPairsTrue() const {
    // Both files are split the same way; pair numbers count lines from 1.
    const auto cLines = plat::SplitLines(plat::testing::ReadBytes(Path("work/prog.C")));
    const auto finalLines = plat::SplitLines(Final());
    for (const FinalLinePair& p : FinalLinePairs()) {
      // The ASSERTs stop at the first pair that is out of range, so the indexing below never reads
      // past either vector.
      ASSERT_GE(p.compilerLine, 1);
      ASSERT_LE(p.compilerLine, static_cast<int>(cLines.size()));
      ASSERT_GE(p.finalLine, 1);
      ASSERT_LE(p.finalLine, static_cast<int>(finalLines.size()));
      const std::string& got = finalLines[static_cast<std::size_t>(p.finalLine - 1)];
      // These two lines are skipped because their pair can name a neighbouring line of brisbc's
      // file.
      if (got == "enum {" || got == "};") continue;
      EXPECT_EQ(got, cLines[static_cast<std::size_t>(p.compilerLine - 1)])
          << "pair " << p.compilerLine << " -> " << p.finalLine;
    }
  }

  // Owns the scratch folder that every path in this fixture lives under.
  plat::testing::ScratchFolder scratch_;
  std::optional<std::string> savedTmp_;
};

// Only a global and main are given, and the final file gets no ADDM dispatch line.
TEST_F(EventOsSource, AProgramWithoutPeripheralsKeepsTheFrame) {
  Compile c;
  c.globals = {"unsigned int n"};
  c.cText = "unsigned int n;\nvoid main() {\n    _EIDI(); n=1;\n}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectGolden("no_peripherals");
  EXPECT_EQ(Final().find("ADDM"), std::string::npos);
  EXPECT_EQ(FinalLinePairs(), (std::vector<FinalLinePair>{{3, 29}}));
}

// Peripheral id 3 has no group and no event records, so it has no procedures.
TEST_F(EventOsSource, EventsWithoutAProcedureJumpToTheIdleEntry) {
  Compile c;
  c.peripherals = {{"arm", "motor", 3}};
  c.cText = "void main() {\n    _EIDI(); _M3_Stop();\n}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectGolden("event_without_procedure");
  ExpectPairsTrue();
}

// Groups 0 and 2 of module 1 have procedures and group 1 has none; the golden file shows SZ
// [28H].1 followed by NOP.
TEST_F(EventOsSource, ADispatcherCallsOnlyTheGroupsThatHaveProcedures) {
  Compile c;
  c.peripherals = {{"btn", "panel", 1}};
  c.groups = {Group("panel", "btn", 1, {1})};
  // Letter A goes with group 0 and C with group 2, as the dispatcher lines in the golden file
  // show.
  c.events = {Event("btn", 1, 1, 0), Event("btn", 1, 1, 2)};
  c.globals = {"unsigned char hits", "#pragma eventfunc __M1E_1_A", "#pragma eventfunc __M1E_1_C"};
  c.cText =
      "unsigned char hits;\n"
      "void main() {\n"
      "    do {\n"
      "    _EIDI(); } while(1);\n"
      "}\n"
      "void __M1E_1_A() {\n"
      "    _EIDI(); hits+=1;\n"
      "}\n"
      "void __M1E_1_C() {\n"
      "    _EIDI(); hits=0;\n"
      "}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectGolden("groups_0_and_2");
  ExpectPairsTrue();
  const std::string text = Final();
  // The dispatcher must call both procedures, and the ADDM table must jump to the module's entry
  // label.
  for (const char* line : {"\tCALL ___M1E_1_A\r\n", "\tCALL ___M1E_1_C\r\n", "\tjmp _M1E1\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The jump table after ADDM holds one line per event number: two for motor, ten for wide and none
// for quiet, twelve in all, with _M2E1 third and _M2E8 tenth.
TEST_F(EventOsSource, EventNumbersAboveEightAndTheOffsetsOfTheDwTable) {
  Compile c;
  // Three event numbers without procedures first, then a module of ten.
  c.peripherals = {{"left", "motor", 1}, {"far", "wide", 2}, {"none", "quiet", 4}};
  // Numbers 1 and 8 become flags 0 and 7.
  c.groups = {Group("wide", "far", 2, {1, 8})};
  c.events = {Event("far", 2, 1, 0), Event("far", 2, 8, 1)};
  c.cText =
      "void main() {\n"
      "}\n"
      "void __M2E_1_A() {\n"
      "}\n"
      "void __M2E_8_B() {\n"
      "}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectGolden("event_numbers_above_8");
  const std::string text = Final();
  // Three DW lines for three peripherals, checked against their text in the golden file.
  for (const char* line : {"\tDW 00800H\r\n", "\tDW 01002H\r\n", "\tDW 0200cH\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Only the files that are not read-only and end in .h or .H are included; notes.txt, the read-only
// Locked.h and the folder named folder.h are left out.
TEST_F(EventOsSource, HeaderInclusionRules) {
  for (const char* name : {"Foo.H", "_header16.h", "Locked.h", "notes.txt", "bar.h"})
    plat::testing::WriteBytes(Path(std::string("prog/Include/") + name), "/* header */\n");
  ::chmod(Path("prog/Include/Locked.h").c_str(), 0444);
  fs::create_directories(Path("prog/Include/folder.h"));
  Compile c;
  c.cText = "void main() {\n}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectGolden("header_rules");
  const std::string text = Final();
  // The expected prefix shows _header16.h written as _Header16.H and placed first, then Foo.H and
  // bar.h, then three blank lines.
  EXPECT_EQ(text.substr(0, text.find("#define")),
            "#include <_Header16.H>\r\n#include <Foo.H>\r\n#include <bar.h>\r\n\r\n\r\n\r\n");
}

// The enum's blank line and main's blank line are dropped, both lines of the event procedure are
// kept, and the user function loses its comment but keeps its blank line.
TEST_F(EventOsSource, BlankAndCommentLines) {
  Compile c;
  c.peripherals = {{"btn", "panel", 5}};
  c.groups = {Group("panel", "btn", 5, {1})};
  c.events = {Event("btn", 5, 1, 1)};
  c.globals = {"#define limit 10", "  unsigned char y", "#if 0", "#else", "#endif", "#pragma eventfunc __M5E_1_B"};
  c.functions = {"void main()", "unsigned int twice(unsigned int v)"};
  c.cText =
      "enum {\n"
      "    red,\n"
      "\n"
      "    green\n"
      "};\n"
      "#define limit 10\n"
      "unsigned char y;\n"
      "void main() {\n"
      "    // a comment with a brace }\n"
      "\n"
      "    if(y){\n"
      "        y=twice(y);\n"
      "    }\n"
      "}\n"
      "void __M5E_1_B() {\n"
      "    // kept\n"
      "\n"
      "    y=0;\n"
      "}\n"
      "unsigned int twice(unsigned int v) {\n"
      "    // dropped\n"
      "\n"
      "    return v*2;\n"
      "}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectGolden("blank_and_comment_lines");
  ExpectPairsTrue();
  const std::string text = Final();
  EXPECT_NE(text.find("\r\nenum {\r\n    red,\r\n    green\r\n};\r\n#define limit 10\r\nunsigned char y;\r\n#if 0\r\n"
                      "#else\r\n#endif\r\n#pragma eventfunc __M5E_1_B;\r\n\r\nunsigned int twice(unsigned int v);\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("// dropped"), std::string::npos);
  EXPECT_NE(text.find("    // kept\r\n\r\n    y=0;\r\n}\r\n"), std::string::npos);
  // The closing line of the block pairs with the line before it; the user
  // function's line after its dropped comment keeps its own number.
  const auto& pairs = FinalLinePairs();
  const auto close = std::find_if(pairs.begin(), pairs.end(), [](const FinalLinePair& p) { return p.compilerLine == 4; });
  ASSERT_NE(close, pairs.end());
  EXPECT_EQ(std::next(close)->compilerLine, 4);
  EXPECT_EQ(pairs.back().compilerLine, 24);
  EXPECT_EQ(pairs[pairs.size() - 2].compilerLine, 23);
  // List 2 is freed as it is written.
  EXPECT_TRUE(catalog::GlobalList(catalog::kGlobalDefineList)->IsEmpty());
}

// A program-level line written after Main acts from there on: it follows
// Main's body in the final file, and the definitions after it go with it so
// that they still see it. Directives end without a semicolon.
TEST_F(EventOsSource, WhatTheProgramWritesAfterMainFollowsMainsBody) {
  Compile c;
  c.peripherals = {{"btn", "panel", 1}};
  c.groups = {Group("panel", "btn", 1, {1, 2})};
  c.events = {Event("btn", 1, 1, 0), Event("btn", 1, 2, 0)};
  c.globals = {"#define trace", "#ifdef trace", "unsigned int ticks", "#endif", "#pragma eventfunc __M1E_1_A",
               "#undef trace", "#if 1", "unsigned char spare[4]", "#elif 0", "#endif", "#pragma eventfunc __M1E_2_A"};
  c.cText =
      "#define trace\n"
      "#ifdef trace\n"
      "unsigned int ticks;\n"
      "#endif\n"
      "void __M1E_1_A() {\n"
      "    #undef trace\n"
      "    #endif\n"
      "}\n"
      "void main() {\n"
      "    #ifdef trace\n"
      "    _EIDI(); ticks=1;\n"
      "    #endif\n"
      "}\n"
      "#undef trace\n"
      "#if 1\n"
      "unsigned char spare[4];\n"
      "#elif 0\n"
      "#endif\n"
      "void __M1E_2_A() {\n"
      "    _EIDI(); spare[0]=1;\n"
      "}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  ExpectPairsTrue();
  const std::string text = Final();
  // Before _FREQOUT, only the lines written before main appear.
  EXPECT_NE(text.find("\r\n\r\n#define trace\r\n#ifdef trace\r\nunsigned int ticks;\r\n#endif\r\n"
                      "#pragma eventfunc __M1E_1_A;\r\n\r\n\r\n#define _FREQOUT"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    _EIDI(); ticks=1;\r\n    #endif\r\n\r\n#asm\r\njmp $\r\n#endasm\r\n_PAUSE(1);\r\n\r\n}\r\n"
                      "#undef trace\r\n#if 1\r\nunsigned char spare[4];\r\n#elif 0\r\n#endif\r\n"
                      "#pragma eventfunc __M1E_2_A;\r\n\r\n//----"),
            std::string::npos)
      << text;

  // Nothing written after Main: the final file is laid out as before, and a
  // function's own directive after Main is no program-level line.
  c.globals.resize(5);
  // The file is cut before "#undef trace" and gets a __M1E_2_A whose directives lie inside its
  // body; with only five globals left, nothing program-level follows main.
  c.cText = c.cText.substr(0, c.cText.find("#undef trace\n#if 1")) +
            "void __M1E_2_A() {\n"
            "    #ifdef trace\n"
            "    #endif\n"
            "}\n";
  ASSERT_EQ(Run(c).result, kEventOsWritten);
  // Main's closing brace is followed by a blank line and then the banner directly.
  EXPECT_NE(Final().find("_PAUSE(1);\r\n\r\n}\r\n\r\n//----"), std::string::npos) << Final();
}

// The first Run writes the list files; the C file is then removed and the event list released
// before the generator runs again.
TEST_F(EventOsSource, WithoutTheCompilersFileTheFixedTextsStillComeOut) {
  Compile c;
  c.peripherals = {{"btn", "panel", 1}};
  c.groups = {Group("panel", "btn", 1, {1})};
  c.events = {Event("btn", 1, 1, 0)};
  // Its result is ignored; only the list files it leaves behind matter here.
  Run(c);
  fs::remove(Path("work/prog.C"));
  FreeRunTimeEventList();
  ASSERT_EQ(GenerateEventOsSource(Program(), Path("work/final.c"), Path("work/prog.C")).result, kEventOsWritten);
  const std::string text = Final();
  for (const char* part : {"void _event_os()", "void _user_main()\r\n{\r\n\r\n#asm", "void __M1E_1_A()\r\n{\r\n\r\n\r\n",
                           "//  User define Function"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Without brisbc's file, no line pairs are recorded.
  EXPECT_TRUE(FinalLinePairs().empty());
}

// Each case must fail with its own code and a non-empty message, and it must not create the final
// file.
TEST_F(EventOsSource, RefusedCompilesWriteNoFinalFile) {
  struct Case {
    const char* what;
    std::vector<PeripheralNameRecord> peripherals;
    int result;
  };
  // Id 32 is refused, "missing" has no archive, and a type given as a path counts as a missing
  // definition.
  const Case cases[] = {
      {"id 32", {{"big", "motor", 32}}, kEventOsBadPeripheralId},
      {"no definition", {{"arm", "motor", 1}, {"x", "missing", 2}}, kEventOsDefinitionMissing},
      {"a path for a type", {{"x", "../prog/Def/Motor", 2}}, kEventOsDefinitionMissing},
  };
  for (const Case& c : cases) {
    Compile compile;
    compile.peripherals = c.peripherals;
    compile.cText = "void main() {\n}\n";
    const EventOsRun run = Run(compile);
    EXPECT_EQ(run.result, c.result) << c.what;
    EXPECT_FALSE(run.message.empty()) << c.what;
    EXPECT_FALSE(fs::exists(Path("work/final.c"))) << c.what;
  }
  Compile compile;
  compile.cText = "void main() {\n}\n";
  Run(compile);
  // A final file in a folder that does not exist cannot be created.
  EXPECT_EQ(GenerateEventOsSource(Program(), Path("no/such/final.c"), Path("work/prog.C")).result, kEventOsNotCreated);
}

// The final file replaces its name, never what the name leads to: a second
// name of the user's private file stays as it was, and another user's link in
// a folder others can write is refused with the reason, naming the link.
TEST_F(EventOsSource, TheFinalFileNeverWritesThroughAPlantedName) {
  // final.c is made a second name of notes.txt; after the run the notes are unchanged while
  // final.c holds the generated text.
  Compile compile;
  compile.cText = "void main() {\n}\n";
  const std::string notes = Path("work/notes.txt");
  plat::testing::WriteBytes(notes, "private notes");
  ASSERT_EQ(0, ::link(notes.c_str(), Path("work/final.c").c_str()));
  ASSERT_EQ(Run(compile).result, kEventOsWritten);
  EXPECT_EQ("private notes", plat::testing::ReadBytes(notes));
  EXPECT_NE(Final().find("void _event_os()"), std::string::npos);

  // Giving the link to another owner requires root, so the second half is skipped otherwise, and
  // only the hard-link half runs.
  if (!plat::testing::RunningAsRoot()) GTEST_SKIP() << "giving a link to another user takes root";
  fs::remove(Path("work/final.c"));
  // A symbolic link to the notes is given to uid 65534, and mode 01777 makes work writable by all
  // users with the sticky bit set.
  ASSERT_EQ(0, ::symlink(notes.c_str(), Path("work/final.c").c_str()));
  ASSERT_EQ(0, ::lchown(Path("work/final.c").c_str(), 65534, 65534));
  ASSERT_EQ(0, ::chmod(Path("work").c_str(), 01777));
  const EventOsRun run = Run(compile);
  EXPECT_EQ(run.result, kEventOsNotCreated);
  // The message names the link's full path and the reason it was refused.
  EXPECT_EQ(run.message, "The final C file '" + Path("work/final.c") +
                             "' cannot be written: it is a link of another user in a folder others can write");
  EXPECT_EQ("private notes", plat::testing::ReadBytes(notes));
}

// Empty text counts as numeric; "12-" passes like "-12"; "1.5" passes only when integerOnly is
// false; "1.2.3", "--1" and "1e3" fail.
TEST(IsNumericText, Cases) {
  struct Case {
    const char* text;
    bool integerOnly;
    bool numeric;
  };
  const Case cases[] = {{"", true, true},     {"-12", true, true},  {"12-", true, true}, {"1.5", false, true},
                        {"1.5", true, false}, {"1.2.3", false, false}, {"--1", false, false}, {"1e3", false, false}};
  for (const Case& c : cases) EXPECT_EQ(IsNumericText(c.text, c.integerOnly), c.numeric) << c.text;
}

}  // namespace
}  // namespace studio
