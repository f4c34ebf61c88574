// Joining, call-tree levels and allocation over fixture objects.
#include <gtest/gtest.h>

#include "allocation.h"
#include "call_tree.h"
#include "linker_fixture.h"
#include "pass1.h"
#include "resolution.h"

namespace tether::testing {
namespace {

using toolshared::ObjectModuleWriter;
using toolshared::SegmentAttributes;

// Names 1 "CODE", 2 "DATA", then the module's own section names from 3.
ObjectModuleWriter Module(const std::string& name, const std::vector<std::string>& sectionNames) {
  ObjectModuleWriter w;
  std::vector<std::string> names = {"CODE", "DATA"};
  names.insert(names.end(), sectionNames.begin(), sectionNames.end());
  w.Theadr(name).McuInfo(TestChip()).Coment(1, "VK58G21").LNames(names);
  return w;
}
toolshared::SegmentDefinition Code(std::uint16_t nameIndex, std::uint16_t length, unsigned align = 1,
                                   unsigned combine = 0, std::uint16_t address = 0) {
  return {SegmentAttributes(align, combine), address, length, nameIndex, 1};
}
toolshared::SegmentDefinition Data(std::uint16_t nameIndex, std::uint16_t length, unsigned align = 1,
                                   unsigned combine = 0, std::uint16_t address = 0) {
  return {SegmentAttributes(align, combine), address, length, nameIndex, 2};
}

class Placement : public LinkerTest {
 protected:
  // Links the modules as far as allocation; false after a fatal message.
  bool Place(std::vector<ObjectModuleWriter> modules, const std::vector<SectionAddress>& addresses = {}) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < modules.size(); ++i)
      files.push_back(Save("m" + std::to_string(i) + ".obj", modules[i].ModEnd()));
    tables_ = LinkTables{};
    messages_ = LinkerMessages{};
    CallTree tree;
    return RunPass1(files, false, tables_, messages_) && ResolveTables(tables_, messages_) &&
           BuildCallTree(tables_, tree, messages_) &&
           AllocateSections(tables_, addresses, tree, banks_, messages_);
  }
  // (bank, address) of section `section` (from 1) of module `module`.
  std::pair<int, int> At(std::size_t module, std::size_t section) const {
    const Section& s = tables_.modules[module].sections[section - 1];
    return {s.bank, s.address};
  }

  LinkTables tables_;
  LinkerMessages messages_;
  Banks banks_;
};

using Where = std::pair<int, int>;

TEST_F(Placement, PublicSectionsJoinInLinkOrderWithAlignment) {
  ObjectModuleWriter a = Module("a", {"text"});
  a.SegDef(Code(3, 0x0A, 1, kPublicCombine));
  ObjectModuleWriter b = Module("b", {"text"});
  b.SegDef(Code(3, 0x04, 3, kPublicCombine));  // 16 units of two-byte words: 32 bytes
  ASSERT_TRUE(Place({a, b}));
  EXPECT_EQ(At(0, 1), Where(0, 0));
  EXPECT_EQ(At(1, 1), Where(0, 0x20));
  EXPECT_EQ(tables_.modules[0].sections[0].joinedLength, 0x24);
  EXPECT_TRUE(tables_.modules[1].sections[0].IsMember());
}

TEST_F(Placement, LeadingSectionGoesFirstAndTrailingStaysLast) {
  ObjectModuleWriter a = Module("a", {"text"});
  a.SegDef(Code(3, 0x06, 1, kPublicCombine)).SegDef(Code(3, 0x02, 1, kTrailing));
  ObjectModuleWriter b = Module("b", {"text"});
  b.SegDef(Code(3, 0x04, 1, kLeading)).SegDef(Code(3, 0x08, 1, kPublicCombine));
  ASSERT_TRUE(Place({a, b}));
  EXPECT_EQ(At(1, 1), Where(0, 0));     // leading
  EXPECT_EQ(At(0, 1), Where(0, 0x04));  // the first public one
  EXPECT_EQ(At(1, 2), Where(0, 0x0A));  // inserted before the trailing one
  EXPECT_EQ(At(0, 2), Where(0, 0x12));  // trailing
  EXPECT_EQ(EntryLine(tables_, banks_),
            "\nTETHER: Program entry point at section 'text' (address 0) of file '" + Path("m1.obj") + "'\n");
}

TEST_F(Placement, BestFitTakesTheSmallestGapThenTheLowest) {
  // Absolute data blocks leave gaps of 0x10 at 0x10 and 0x30, and the open space from 0x50.
  ObjectModuleWriter a = Module("a", {"f1", "f2", "f3", "x", "y", "page", "z"});
  a.SegDef(Data(3, 0x10, 0, 0, 0x00)).SegDef(Data(4, 0x10, 0, 0, 0x20)).SegDef(Data(5, 0x10, 0, 0, 0x40));
  a.SegDef(Data(6, 0x08)).SegDef(Data(7, 0x10)).SegDef(Data(8, 0x08, 5)).SegDef(Data(9, 0xB1));
  ASSERT_TRUE(Place({a}));
  EXPECT_EQ(At(0, 4), Where(0, 0x10));  // equal gaps: the lower one
  EXPECT_EQ(At(0, 5), Where(0, 0x30));  // the smaller gap, exactly filled
  EXPECT_EQ(At(0, 6), Where(0, 0x18));  // the rest of the first gap fits exactly
  // 0x50..0xFF holds 0xB0 bytes: one more goes to bank 1.
  EXPECT_EQ(At(0, 7), Where(1, 0x00));
}

TEST_F(Placement, PageRuleAndAlignment) {
  ObjectModuleWriter a = Module("a", {"lead", "page", "al", "al2"});
  a.SegDef(Data(3, 0xF8, 0, 0, 0x00)).SegDef(Data(4, 0x10, 5)).SegDef(Data(5, 0x01, 1)).SegDef(Data(6, 0x04, 2));
  ASSERT_TRUE(Place({a}));
  EXPECT_EQ(At(0, 2), Where(1, 0x00));  // would straddle 0xF8..0x107: the next page is bank 1
  EXPECT_EQ(At(0, 3), Where(0, 0xF8));
  EXPECT_EQ(At(0, 4), Where(0, 0xFA));  // two-byte alignment after 0xF9
}

TEST_F(Placement, LocalsShareRamUnlessOneCallsTheOther) {
  // C calls A and B; A and B do not call each other.
  ObjectModuleWriter a = Module("a", {"A", "B", "C", "I"});
  a.SegDef(Data(3, 0x04, 1, kLocal)).SegDef(Data(4, 0x06, 1, kLocal)).SegDef(Data(5, 0x03, 1, kLocal));
  a.SegDef(Data(6, 0x02, 1, kLocal));  // independent
  a.CallRel(3, {{0, 1}, {0, 2}});
  ASSERT_TRUE(Place({a}));
  EXPECT_EQ(At(0, 1), Where(0, 0x00));
  EXPECT_EQ(At(0, 2), Where(0, 0x00));  // overlays A
  EXPECT_EQ(At(0, 3), Where(0, 0x06));  // above both of its callees
  EXPECT_EQ(At(0, 4), Where(0, 0x09));  // an independent local overlays no call-tree local
}

TEST_F(Placement, CallThroughExternalFindsTheNamedDataSection) {
  ObjectModuleWriter a = Module("a", {"main"});
  a.SegDef(Data(3, 0x02, 1, kLocal)).ExtDef({{"f", 0}}).CallRel(1, {{1, 1}});
  ObjectModuleWriter b = Module("b", {"f"});
  b.SegDef(Data(3, 0x05, 1, kLocal));
  ASSERT_TRUE(Place({a, b}));
  EXPECT_EQ(At(1, 1), Where(0, 0x00));
  EXPECT_EQ(At(0, 1), Where(0, 0x05));
}

TEST_F(Placement, SectionAddressOptionMakesASectionAbsolute) {
  ObjectModuleWriter a = Module("a", {"first", "os"});
  a.SegDef(Code(3, 0x04)).SegDef(Code(4, 0x04));
  ASSERT_TRUE(Place({a}, {{"OS", 0x2010}, {"missing", 1}}));
  EXPECT_EQ(At(0, 2), Where(1, 0x20));  // word 0x2010 is byte 0x20 of ROM bank 1
  EXPECT_EQ(At(0, 1), Where(1, 0x00));  // the smallest gap is the one below it
  EXPECT_EQ(messages_.WarningList(), (Lines{"Warning(L3001) : Specified section 'missing' does not exist\n"}));
}

}  // namespace
}  // namespace tether::testing
