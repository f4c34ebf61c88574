// Pass 1 over fixture objects, through the real program.
#include <algorithm>
#include <string>
#include <vector>

#include "linker_fixture.h"

namespace tether::testing {
namespace {

using toolshared::ObjectModuleWriter;
using toolshared::RecordBody;

// Runs the real program on saved objects and returns only the message texts. This lets each case
// compare the exact error lines and the exit status.
class Pass1 : public LinkerTest {
 protected:
  // Links the objects and gives the texts between "Linking..." and the totals line.
  Lines Messages(const std::vector<std::string>& objects, int* exitStatus = nullptr) {
    // Builds a response file with one quoted object per line, all but the last ending in "+", and
    // a final ";" line. For objects x and y it reads "\"x\"+\n\"y\"\n;\n".
    std::string batch;
    for (std::size_t i = 0; i < objects.size(); ++i)
      batch += "\"" + objects[i] + "\"" + (i + 1 < objects.size() ? "+\n" : "\n");
    WriteText("link.bat", batch + ";\n");
    tooltesting::ToolRun run = Link("/NOLOGO @" + Quoted("link.bat"));
    // An exit status that is absent is reported as -1.
    if (exitStatus) *exitStatus = run.exitStatus.value_or(-1);
    Lines texts = Texts(run);
    auto totals =
        std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("\nTotal", 0) == 0; });
    // "<no run>" makes a comparison fail visibly when the program printed nothing or never reached
    // its totals line.
    if (texts.empty() || totals == texts.end()) return {"<no run>"};
    // Drops texts[0] and everything from the totals line on.
    return Lines(texts.begin() + 1, totals);
  }
  // The writer is taken by value, so ModEnd ends the copy and never the caller's writer.
  std::string SaveModule(const std::string& name, ObjectModuleWriter w) {
    w.ModEnd();
    return Save(name + ".obj", w);
  }
};

TEST_F(Pass1, IllegalRecords) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> tail;  // after the module's start, instead of MODEND
    std::string error;               // with %s for the file
  };
  // Each record is built with a checksum offset: 0 keeps the sum valid, as every case except "bad
  // checksum" relies on, and 1 breaks it.
  auto record = [](std::uint8_t type, RecordBody body, std::uint8_t badSum = 0) {
    ObjectModuleWriter w;
    w.RecordWithBadSum(type, body, badSum);
    return w.Bytes();
  };
  auto modend = record(0x8A, RecordBody());
  auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Each tail follows a valid module start. "file ends inside a record" declares five bytes after
  // its length field but supplies one, and the last case has a length field of zero.
  const std::vector<Case> cases = {
      {"unknown type", join(record(0x86, RecordBody()), modend), "Illegal object file '%s', RecType=86"},
      {"file ends without MODEND", {}, "Illegal object file '%s', RecType=98"},
      {"file ends inside a record", {0x96, 0x05, 0x00, 0x03}, "Illegal object file '%s', RecType=96"},
      {"bad checksum", join(record(0x96, RecordBody().Name("x"), 1), modend), "%s : Record '96'H checksum error"},
      {"name past the record's end", join(record(0x96, RecordBody().Byte(9).Byte('x')), modend),
       "Illegal object file '%s', RecType=96"},
      {"index 0", join(record(0x90, RecordBody().Index(0)), modend), "Illegal object file '%s', RecType=90"},
      {"section name not defined", join(record(0x98, RecordBody().Byte(0x20).Word(2).Index(9).Index(1)), modend),
       "Illegal object file '%s', RecType=98"},
      {"public of an undefined section", join(record(0x90, RecordBody().Index(7).Name("p").Word(0).Byte(1)), modend),
       "Illegal object file '%s', RecType=90"},
      {"length field of 0", {0x96, 0x00, 0x00}, "Illegal object file '%s', RecType=96"},
  };
  for (const Case& c : cases) {
    ObjectModuleWriter w = ModuleStart("a");
    w.Raw(c.tail);
    std::string file = Save("a.obj", w);
    std::string error = "Error(L1009) : " + std::string(c.error);
    // Only the checksum case is reported as L1011; every other illegal record is L1009.
    if (std::string(c.error).find("checksum") != std::string::npos) error = "Error(L1011) : " + std::string(c.error);
    error.replace(error.find("%s"), 2, file);
    int status = 0;
    // Each case expects exactly one line and exit status 1, so the first illegal record ends the
    // link.
    EXPECT_EQ(Messages({file}, &status), (Lines{error + "\n"})) << c.name;
    EXPECT_EQ(status, 1) << c.name;
  }
}

// File a is saved once with the test chip. Each case saves b with one change and links a before b.
TEST_F(Pass1, ChipInformationMustAgree) {
  auto chip = TestChip();
  std::string first = SaveModule("a", ModuleStart("a", chip));
  // The detail line names the later file b first and the earlier file a second.
  std::string detail = "               File '" + Path("b.obj") + "' and file '" + first + "'\n";

  struct Case {
    const char* name;
    void (*change)(toolshared::McuInformation&);
    std::string error;
  };
  // The 80H flag of a RAM range is ignored in the comparison, but any other flag bit counts.
  // Differences in the RAM banks give L1053, while other fields give L1012.
  const std::vector<Case> cases = {
      {"same", [](toolshared::McuInformation&) {}, ""},
      {"closed flag of main RAM", [](toolshared::McuInformation& c) { c.mainRam.flags |= 0x80; }, ""},
      {"closed flag of a RAM bank", [](toolshared::McuInformation& c) { c.ramBanks[0].flags |= 0x80; }, ""},
      {"fill value", [](toolshared::McuInformation& c) { c.fill = 0; }, "Error(L1012) : MCU information mismatch\n"},
      {"ROM end", [](toolshared::McuInformation& c) { c.romLast = 0x1FFF; }, "Error(L1012) : MCU information mismatch\n"},
      {"further value", [](toolshared::McuInformation& c) { c.further = 1; }, "Error(L1012) : MCU information mismatch\n"},
      {"RAM flag bit 0", [](toolshared::McuInformation& c) { c.mainRam.flags = 1; },
       "Error(L1012) : MCU information mismatch\n"},
      {"RAM bank end", [](toolshared::McuInformation& c) { c.ramBanks[0].last = 0x01FE; },
       "Error(L1053) : MCU RAM information mismatch\n"},
      {"RAM bank count", [](toolshared::McuInformation& c) { c.ramBanks.push_back({0x0200, 0x02FF, 0}); },
       "Error(L1053) : MCU RAM information mismatch\n"},
  };
  for (const Case& c : cases) {
    auto other = chip;
    c.change(other);
    std::string second = SaveModule("b", ModuleStart("b", other));
    // A mismatch is always two lines: the error and then the file pair.
    Lines expected = c.error.empty() ? Lines{} : Lines{c.error, detail};
    EXPECT_EQ(Messages({first, second}), expected) << c.name;
  }
}

// b writes the same chip through McuInfo's second argument and has no names or sections; it is
// accepted as agreeing with a.
TEST_F(Pass1, LongRomRangeReadsTheSame) {
  std::string first = SaveModule("a", ModuleStart("a"));
  ObjectModuleWriter w;
  w.Theadr("b").McuInfo(TestChip(), true);
  EXPECT_EQ(Messages({first, SaveModule("b", w)}), Lines{});
}

// The test chip has ROM banks 0 and 1 and RAM bank 1, so ROM bank 2 and RAM bank 3 are refused.
// Section 5 does not exist because ModuleStart defines only sections 1 and 2.
TEST_F(Pass1, BankAssignments) {
  struct Case {
    const char* name;
    bool rom;
    std::uint8_t bank;
    std::vector<std::uint16_t> sections;
    bool twice;  // a second GRPDEF puts section 1 in bank 0
    std::string error;
  };
  const std::vector<Case> cases = {
      {"ROM bank 1", true, 1, {1}, false, ""},
      {"ROM bank beyond the ROM", true, 2, {1}, false, "Error(L1040) : Illegal ROM Bank number (2)\n"},
      {"RAM bank of an entry", false, 1, {2}, false, ""},
      {"RAM bank that the chip lacks", false, 3, {2}, false, "Error(L1054) : Illegal RAM Bank number (3)\n"},
      {"ROM section not defined", true, 0, {5}, false, "Error(L1041) : A section in ROM bank 0 is not defined\n"},
      {"RAM section not defined", false, 1, {5}, false, "Error(L1055) : A section in RAM bank 1 is not defined\n"},
      {"same bank twice", true, 0, {1}, true, ""},
      {"two banks", true, 1, {1}, true, "Error(L1056) : Both banks 1 and 0 contains the section code_a\n"},
  };
  for (const Case& c : cases) {
    ObjectModuleWriter w = ModuleStart("a");
    w.GrpDef(c.rom, c.bank, c.sections);
    // The second GRPDEF places section 1 in ROM bank 0. This is harmless when the first GRPDEF
    // also used bank 0; otherwise L1056 names the first bank and then the second.
    if (c.twice) w.GrpDef(true, 0, {1});
    Lines expected = c.error.empty() ? Lines{} : Lines{c.error};
    EXPECT_EQ(Messages({SaveModule("a", w)}), expected) << c.name;
  }
}

// "main" and "Main" differ only in case, so a alone links. Linking b as well duplicates "Main",
// and the report names the earlier file first.
TEST_F(Pass1, DuplicatePublics) {
  ObjectModuleWriter a = ModuleStart("a");
  a.PubDef(1, {{"main", 0, 1}, {"Main", 2, 1}});
  std::string fileA = SaveModule("a", a);
  EXPECT_EQ(Messages({fileA}), Lines{}) << "names differing in case are two symbols";

  ObjectModuleWriter b = ModuleStart("b");
  b.PubDef(1, {{"other", 0, 1}, {"Main", 4, 1}});
  std::string fileB = SaveModule("b", b);
  EXPECT_EQ(Messages({fileA, fileB}), (Lines{"Error(L1031) : Public symbols are duplicated\n",
                                             "               Public symbol 'Main' in the file " + fileA + "\n",
                                             "               Public symbol 'Main' in the file " + fileB + "\n"}));
}

TEST_F(Pass1, CallRelations) {
  struct Case {
    const char* name;
    std::uint16_t caller;
    std::vector<toolshared::Callee> callees;
    std::string error;
  };
  // Section 1 is private code, section 2 local data, section 3 common data.
  const std::vector<Case> cases = {
      {"common calls local and an external", 3, {{0, 2}, {1, 1}, {0, 2}}, ""},
      {"common caller", 3, {{0, 2}}, ""},
      {"private caller", 1, {{0, 2}}, "Error(L1047) : Caller(1) is not a local section\n"},
      {"undefined caller", 9, {}, "Error(L1047) : Caller(9) is not a local section\n"},
      {"callee not local", 2, {{0, 3}}, "Error(L1047) : Caller(3) is not a local section\n"},
      {"callee not defined", 2, {{0, 8}}, "Error(L1047) : Caller(8) is not a local section\n"},
  };
  for (const Case& c : cases) {
    ObjectModuleWriter w = ModuleStart("a");
    // Section 3 is common data. The external "ext" is also made public so that it resolves and a
    // callee of kind 1 with index 1 has a target.
    w.SegDef({toolshared::SegmentAttributes(1, 2), 0, 2, 4, 2}).ExtDef({{"ext", 0}}).PubDef(1, {{"ext", 0, 0}});
    w.CallRel(c.caller, c.callees);
    Lines expected = c.error.empty() ? Lines{} : Lines{c.error};
    EXPECT_EQ(Messages({SaveModule("a", w)}), expected) << c.name;
  }
}

TEST_F(Pass1, ExternalsResolveAgainstPublics) {
  // The three definitions differ in local number, and pointerC also differs from the others in its
  // fifth field.
  toolshared::TypeDefinition pointerA{40, 4, "p", 0, 1, {}};
  toolshared::TypeDefinition pointerB{35, 4, "q", 0, 1, {}};
  toolshared::TypeDefinition pointerC{35, 4, "q", 0, 2, {}};

  ObjectModuleWriter a = ModuleStart("a");
  a.TypDef(pointerA).PubDef(1, {{"f", 0, 40}, {"g", 2, 7}});
  std::string fileA = SaveModule("a", a);

  ObjectModuleWriter same = ModuleStart("b");
  same.TypDef(pointerB).ExtDef({{"f", 35}, {"g", 7}});
  // b uses local number 35 for a type equal to a's 40, so "f" matches. "g" matches because both
  // sides give type 7.
  EXPECT_EQ(Messages({fileA, SaveModule("b", same)}), Lines{}) << "equal types under other local numbers";

  ObjectModuleWriter differs = ModuleStart("b");
  differs.TypDef(pointerC).ExtDef({{"f", 35}, {"g", 8}});
  std::string fileB = SaveModule("b", differs);
  // Each mismatch gives three lines: the error, the public's file and the external's file.
  EXPECT_EQ(Messages({fileA, fileB}),
            (Lines{"Error(L2002) : Symbol type mismatch\n",
                   "               Public symbol 'f' in the file " + fileA + "\n",
                   "               External symbol 'f' in the file " + fileB + "\n",
                   "Error(L2002) : Symbol type mismatch\n",
                   "               Public symbol 'g' in the file " + fileA + "\n",
                   "               External symbol 'g' in the file " + fileB + "\n"}));

  ObjectModuleWriter missing = ModuleStart("b");
  // "f" with type 1 against a's 40 may add mismatch lines earlier in the output. Only the last two
  // lines are checked, and they are the unresolved names in declaration order.
  missing.ExtDef({{"nowhere", 1}, {"f", 1}, {"gone", 2}});
  fileB = SaveModule("b", missing);
  int status = 0;
  Lines lines = Messages({fileA, fileB}, &status);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
            (Lines{"Error(L2001) : Unresolved external symbol 'nowhere' in file '" + fileB + "'\n",
                   "Error(L2001) : Unresolved external symbol 'gone' in file '" + fileB + "'\n"}));
  EXPECT_EQ(status, 1);
}

// Each node holds a pointer to its own type, so comparing the two definitions must stop on the
// cycle. b's names differ from a's only in case and are still taken as equal.
TEST_F(Pass1, TypeNumbers) {
  // A list node that points to itself, in two modules: equal, and compared without end.
  toolshared::TypeDefinition node{50, 2, "node", 0, 0, {{0, "value", 0, 2}, {0, "next", 0, 51}}};
  toolshared::TypeDefinition pointer{51, 4, "", 0, 50, {}};
  toolshared::TypeDefinition nodeUpper{60, 2, "NODE", 0, 0, {{0, "VALUE", 0, 2}, {0, "Next", 0, 61}}};
  toolshared::TypeDefinition pointerUpper{61, 4, "", 0, 60, {}};

  ObjectModuleWriter a = ModuleStart("a");
  a.TypDef(node).TypDef(pointer).PubDef(1, {{"head", 0, 51}});
  std::string fileA = SaveModule("a", a);
  ObjectModuleWriter b = ModuleStart("b");
  b.TypDef(nodeUpper).TypDef(pointerUpper).ExtDef({{"head", 61}});
  EXPECT_EQ(Messages({fileA, SaveModule("b", b)}), Lines{});

  // Type 99 is never defined in module c, and looking it up gives one L1033 line.
  ObjectModuleWriter undefined = ModuleStart("c");
  undefined.ExtDef({{"head", 99}});
  EXPECT_EQ(Messages({fileA, SaveModule("c", undefined)}),
            Lines{"Error(L1033) : Internal error when obtaining the global index (GetGlobalTypeIndex())\n"});
}

}  // namespace
}  // namespace tether::testing
