// What pass 1 and resolution leave in the link tables.
#include <gtest/gtest.h>

#include "linker_fixture.h"
#include "pass1.h"
#include "resolution.h"

namespace tether::testing {
namespace {

using toolshared::ObjectModuleWriter;

// Reads objects straight through RunPass1 and ResolveTables rather than through the program, so
// each test can look at the LinkTables themselves; messages_ is shared by every call within one
// test.
class Pass1Tables : public LinkerTest {
 protected:
  // Runs pass 1 with the files treated as objects (false), then resolution. A failing step marks
  // the test failed but the tables are still returned for the checks that follow.
  LinkTables Read(const std::vector<std::string>& files) {
    LinkTables tables;
    EXPECT_TRUE(RunPass1(files, false, tables, messages_));
    EXPECT_TRUE(ResolveTables(tables, messages_));
    return tables;
  }
  LinkerMessages messages_;
};

TEST_F(Pass1Tables, NamesSectionsAndChip) {
  ObjectModuleWriter a = ModuleStart("a");
  // Adds names 5 "" and 6 "code" and a third section at 0123H with attributes (0, 4). Its empty
  // name 5 is stored as "NULL", and "code" gets a global name of its own because name matching is
  // case-sensitive.
  a.LNames({"", "code"}).SegDef({toolshared::SegmentAttributes(0, 4), 0x0123, 8, 5, 6});
  a.LinNum(1, 1, 0, {{10, 0}}).CallRel(2, {{0, 2}, {1, 1}, {0, 2}, {1, 1}}).ModEnd();
  ObjectModuleWriter b;
  b.Theadr("b").Coment(0, "x").Coment(1, "OTHER").LNames({"data_a", "DATA", "Code"})
      .SegDef({toolshared::SegmentAttributes(2, 1), 0, 4, 1, 3}).ModEnd();
  LinkTables t = Read({Save("a.obj", a), Save("b.obj", b)});

  ASSERT_EQ(t.modules.size(), 2u);
  EXPECT_EQ(t.chipName, "VK58G21");  // the first class-1 comment in link order
  EXPECT_EQ(t.modules[1].chipName, "OTHER");
  EXPECT_EQ(t.modules[0].names[4], "NULL");
  EXPECT_EQ(t.globalNames, (std::vector<std::string>{"CODE", "DATA", "code_a", "data_a", "NULL", "code", "Code"}));
  EXPECT_EQ(t.codeClass, 1);
  EXPECT_EQ(t.dataClass, 2);
  // Global name numbers start at 1, so b's "data_a", "DATA" and "Code" become 4, 2 and 7.
  EXPECT_EQ(t.modules[1].globalNames, (std::vector<std::uint16_t>{4, 2, 7}));

  // Index 2 is the section added above, after the two that ModuleStart defines.
  const Section& absolute = t.modules[0].sections[2];
  EXPECT_EQ(absolute.alignCode, 0);
  EXPECT_EQ(absolute.combineCode, kLeading);
  EXPECT_EQ(absolute.address, 0x0123);
  EXPECT_EQ(absolute.globalName, 5);
  EXPECT_EQ(absolute.globalClass, 6);
  EXPECT_EQ(absolute.bank, kNoBank);
  // After a's LINNUM record, all of a's sections carry the flag, while b, which has none, does
  // not.
  for (const Section& s : t.modules[0].sections) EXPECT_EQ(s.flags & kLineNumbersFlag, kLineNumbersFlag);
  EXPECT_EQ(t.modules[1].sections[0].flags & kLineNumbersFlag, 0);
  EXPECT_EQ(t.modules[1].sections[0].alignCode, 2);

  ASSERT_EQ(t.modules[0].callRelations.size(), 1u);
  using Callees = std::vector<std::pair<std::uint8_t, std::uint16_t>>;
  EXPECT_EQ(t.modules[0].callRelations[0].callees, (Callees{{0, 2}, {1, 1}}));
}

// Both calls fill the same tables, the second marked as a library read. The chip kept is the first
// one read, and a library module with a different fill value is still accepted.
TEST_F(Pass1Tables, ModulesFromLibrariesKeepTheirOwnChipInformation) {
  auto other = TestChip();
  other.fill = 0;
  ObjectModuleWriter a = ModuleStart("a");
  ObjectModuleWriter lib = ModuleStart("lib", other);
  std::string fileA = Save("a.obj", a.ModEnd());
  std::string fileLib = Save("lib.obj", lib.ModEnd());
  LinkTables t;
  EXPECT_TRUE(RunPass1({fileA}, false, t, messages_));
  EXPECT_TRUE(RunPass1({fileLib}, true, t, messages_));
  EXPECT_EQ(t.chip->fill, 0x3FFF);
  EXPECT_TRUE(t.modules[1].fromLibrary);
}

// sameAsArray matches array except for its local number and its string, so b's type shares global
// number 32. Numbers are given in order of first appearance.
TEST_F(Pass1Tables, TypesNumberedFrom32AndSharedWhenEqual) {
  toolshared::TypeDefinition array{40, 1, "a", 10, 2, {}};
  toolshared::TypeDefinition longer{41, 1, "b", 11, 2, {}};
  toolshared::TypeDefinition sameAsArray{77, 1, "c", 10, 2, {}};
  ObjectModuleWriter a = ModuleStart("a");
  a.TypDef(array).TypDef(longer).ModEnd();
  ObjectModuleWriter b = ModuleStart("b");
  b.TypDef(sameAsArray).ModEnd();
  LinkTables t = Read({Save("a.obj", a), Save("b.obj", b)});
  EXPECT_EQ(t.modules[0].globalTypes, (std::vector<std::uint16_t>{32, 33}));
  EXPECT_EQ(t.modules[1].globalTypes, (std::vector<std::uint16_t>{32}));
}

}  // namespace
}  // namespace tether::testing
