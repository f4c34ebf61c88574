// Pass 2 and the task file, through the real program.
#include <fstream>
#include <iterator>

#include "link_run.h"

namespace tether::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using toolshared::SegmentAttributes;

// Runs the real linker over saved modules and checks the task file it writes as out.tsk.
class TaskFile : public LinkRun {
 protected:
  // A missing task file gives an empty result, which the size checks below catch.
  Bytes TaskBytes() const {
    std::ifstream in(Path("out.tsk"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(TaskFile, HeaderAndImageOfTwoLinkedModules) {
  auto chip = TestChip();
  // 4096 words are 8192 bytes, the image size that the filler loop below pads up to.
  chip.romLast = 0x0FFF;  // 4096 two-byte words
  ObjectModuleWriter a = Module("a", {"main", "vars"}, chip);
  a.SegDef({SegmentAttributes(1, 0), 0, 4, 3, 1}).SegDef({SegmentAttributes(1, 0), 0, 2, 4, 2});
  a.ExtDef({{"sub", 0}});
  // Template 1 keeps only the low 11 bits of the value: sub's word address 2 goes into the second
  // word of main, and 0x3000 becomes 0x3002.
  a.FixMth({1, 0, 0, 0, {{0, 0, 0, 0x07FF}}});
  a.LeData(1, 0, {0x00, 0x28}).LeData(1, 2, {0x00, 0x30});  // the first is written when the second starts
  a.FixUpp({{2, 1, 1, 1, 1, 0}});                           // sub's word address into the second word
  a.LeData(2, 0, {0xAA, 0xBB});                              // RAM contents stay out of the image
  ObjectModuleWriter b = Module("b", {"sub"}, chip);
  // sub is one word, 0x0008, public at offset 0; main's 4 bytes put it at word 2.
  b.SegDef({SegmentAttributes(1, 0), 0, 2, 3, 1}).PubDef(1, {{"sub", 0, 0}}).LeData(1, 0, {0x08, 0x00});

  Lines all;
  int status = -1;
  // A clean link gives no error lines and exit status 0.
  EXPECT_EQ(LinkModules({a, b}, &status, &all), Lines{});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(all.back(), "\nTETHER: Program entry point at section 'main' (address 0) of file '" + Path("m0.obj") + "'\n");

  // 32 header bytes; the 0x2000 at offset 12 matches the 8192 image bytes that follow.
  Bytes expected = {'T', 'K', 'V', '8', '.', '1', 0, 0,  32, 0, 0, 0, 0x00, 0x20, 0, 0,
                    'V', 'K', '5', '8', 'G', '2', '1', 0, 0,  0, 0, 0, 0,    0,    0, 0};
  Bytes code = {0x00, 0x28, 0x02, 0x30, 0x08, 0x00};  // main at word 0, sub at word 2
  expected.insert(expected.end(), code.begin(), code.end());
  // Every ROM word past the code is filled with 0x3FFF, low byte first.
  while (expected.size() < 32 + 8192) {
    expected.push_back(0xFF);
    expected.push_back(0x3F);
  }
  EXPECT_EQ(TaskBytes(), expected);
}

TEST_F(TaskFile, FixupKinds) {
  // "main" is absolute at word 0 and holds one word; "far" is code in ROM bank 1 at
  // byte 0x10 (word 0x2008); "vars" is data in RAM bank 1 at 0 (address 0x100).
  struct Case {
    const char* name;
    toolshared::FixupTemplate fixupTemplate;
    toolshared::Fixup fixup;
    std::uint16_t word;
  };
  // One item that passes the whole 16-bit value through.
  const toolshared::FixupItem all = {0, 0, 0, 0xFFFF};
  // Worked values: vars at 0x100 plus 0x23 gives 0x0123, whose bits 4 to 11 are 0x12; its bit
  // address is 0x100 * 8 + 3 = 0x0803; far's word 0x2008 times 8 is 0x10040, whose bits 16 to 23
  // are 0x01.
  const std::vector<Case> cases = {
      {"data address plus displacement", {1, 0, 0, 0, {all}}, {0, 1, 1, 8, 3, 0x23}, 0x0123},
      {"high byte", {1, 0, 0, 0, {all}}, {0, 1, 2, 8, 3, 0x23}, 0x0001},
      {"low byte", {1, 0, 0, 0, {all}}, {0, 1, 4, 8, 3, 0x23}, 0x0023},
      {"bits 4 to 11", {1, 0, 0, 0, {all}}, {0, 1, 5, 8, 3, 0x23}, 0x0012},
      {"code word address", {1, 0, 0, 0, {all}}, {0, 1, 1, 0, 2, 0}, 0x2008},
      {"bit address of data", {1, 5, 0, 0, {all}}, {0, 1, 1, 8, 3, 3}, 0x0803},
      {"bits 16 to 23 of a code bit address", {1, 5, 0, 0, {all}}, {0, 1, 3, 0, 2, 0}, 0x0001},
      {"bank of code", {1, 3, 0, 0, {all}}, {0, 1, 7, 0, 2, 0}, 32},
      {"bank of data", {1, 3, 0, 0, {all}}, {0, 1, 7, 0, 3, 0}, 1},
      {"two fields of one value", {1, 0, 0, 0, {{0, 0, 0, 0x000F}, {1, 4, 4, 0x000F}}}, {0, 1, 4, 8, 3, 0x34}, 0x3004},
      {"no template of that number", {2, 0, 0, 0, {all}}, {0, 1, 1, 8, 3, 0x23}, 0x0000},
  };
  for (const Case& c : cases) {
    ObjectModuleWriter a = Module("a", {"main", "far", "vars"});
    a.SegDef({SegmentAttributes(0, 0), 0, 2, 3, 1}).SegDef({SegmentAttributes(0, 0), 0x10, 2, 4, 1});
    a.SegDef({SegmentAttributes(1, 0), 0, 1, 5, 2});
    a.GrpDef(true, 1, {2}).GrpDef(false, 1, {3});
    // The fixup patches the two zero bytes at the start of main.
    a.FixMth(c.fixupTemplate).LeData(1, 0, {0, 0}).FixUpp({c.fixup});
    EXPECT_EQ(LinkModules({a}), Lines{}) << c.name;
    Bytes task = TaskBytes();
    // Bytes 32 and 33 must exist: they hold main's word, the first after the header.
    ASSERT_GT(task.size(), 34u) << c.name;
    EXPECT_EQ(task[32] | task[33] << 8, c.word) << c.name;
  }
}

TEST_F(TaskFile, Pass2ErrorsLeaveNoTaskFile) {
  struct Case {
    const char* name;
    std::function<void(ObjectModuleWriter&)> body;  // after a code "main" (4 bytes) and data "vars"
    std::string error;                               // %s: the object file
  };
  const toolshared::FixupTemplate plain = {1, 0, 0, 0, {{0, 0, 0, 0xFFFF}}};
  // The last case writes two bytes from 0x7FFF, past the end of the image.
  const std::vector<Case> cases = {
      {"fixup after a data record", [&](ObjectModuleWriter& w) { w.FixMth(plain).LeData(2, 0, {1}).FixUpp({{0, 1, 1, 0, 1, 0}}); },
       "Error(L1043) : Illegal Fixupp record in the file %s\n"},
      {"fixup before its data", [&](ObjectModuleWriter& w) { w.FixMth(plain).LeData(1, 2, {0, 0}).FixUpp({{0, 1, 1, 0, 1, 0}}); },
       "Error(L1043) : Illegal Fixupp record in the file %s\n"},
      {"fixup past its data", [&](ObjectModuleWriter& w) { w.FixMth(plain).LeData(1, 0, {0, 0}).FixUpp({{2, 1, 1, 0, 1, 0}}); },
       "Error(L1043) : Illegal Fixupp record in the file %s\n"},
      {"fixup spilling a bit field past its data", [&](ObjectModuleWriter& w) {
         w.FixMth({1, 0, 0, 0, {{0, 0, 8, 0x00FF}}}).LeData(1, 0, {0}).FixUpp({{0, 1, 1, 8, 1, 1}}); },
       "Error(L1043) : Illegal Fixupp record in the file %s\n"},
      {"code reference above the ROM", [&](ObjectModuleWriter& w) { w.FixMth(plain).LeData(1, 0, {0, 0}).FixUpp({{0, 1, 1, 8, 1, 0x4000}}); },
       "Error(L1025) : Program code is too large\n"},
      {"data reference outside RAM", [&](ObjectModuleWriter& w) { w.FixMth(plain).LeData(1, 0, {0, 0}).FixUpp({{0, 1, 1, 8, 2, 0x200}}); },
       "Error(L1026) : Program data is too large\n"},
      {"bank fixup through a plain template", [&](ObjectModuleWriter& w) { w.FixMth(plain).LeData(1, 0, {0, 0}).FixUpp({{0, 1, 7, 0, 1, 0}}); },
       "Error(L1060) : Error Fixmth data is referred to by Bank Fixupp\n"},
      {"data past the image end", [&](ObjectModuleWriter& w) { w.LeData(1, 0x7FFF, {1, 2}); },
       "Error(L1025) : Program code is too large\n"},
  };
  for (const Case& c : cases) {
    // An earlier task file is written first, so the check below shows that a failing link removes
    // it, not merely that it does not create one.
    WriteText("out.tsk", "an older task file");
    ObjectModuleWriter a = Module("a", {"main", "vars"});
    a.SegDef({SegmentAttributes(1, 0), 0, 4, 3, 1}).SegDef({SegmentAttributes(1, 0), 0, 2, 4, 2});
    c.body(a);
    std::string error = c.error;
    // The error text carries the path of the object file in place of %s.
    if (auto at = error.find("%s"); at != std::string::npos) error.replace(at, 2, Path("m0.obj"));
    int status = 0;
    EXPECT_EQ(LinkModules({a}, &status), Lines{error}) << c.name;
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_FALSE(fs::exists(Path("out.tsk"))) << c.name;
  }
}

}  // namespace
}  // namespace tether::testing
