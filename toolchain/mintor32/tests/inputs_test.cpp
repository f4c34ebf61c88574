/*
 * Tests the task-file and option-file readers and ReadInputs, which reads both. The inputs are
 * files built with the fixtures, plus the option file the build ships. The tests check the fields
 * taken from each file and which option records are kept or skipped. They also check that a
 * damaged record stops reading quietly, and the message numbers and exact error lines for
 * truncated fields, missing files and a chip-name mismatch.
 */
#include "inputs.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "scratch_folder.h"

namespace mintor {
namespace {

using plat::testing::ScratchFolder;
using namespace test;

TEST(TaskFileTest, ReadsHeaderAndImage) {
  ScratchFolder dir;
  Put(dir / "p.TSK", test::TaskFile("VK58G21", {1, 2, 3}));
  TaskImage task;
  std::string line;
  ASSERT_EQ(ReadTaskFile(dir / "p.TSK", task, line), 0) << line;
  EXPECT_EQ(task.chipName, "VK58G21");
  EXPECT_EQ(task.imageSize, 3u);
  EXPECT_EQ(task.image, (Bytes{1, 2, 3}));
}

// The task header is "TK" (bytes 0–1), a 6-byte version (2–7), an offset (8–11), a size (12–15)
// and a 16-byte name (16–31). So prefixes of 7, 11, 15 and 31 bytes each stop inside the field
// that the error line names.
TEST(TaskFileTest, NamesTheFieldThatCannotBeRead) {
  ScratchFolder dir;
  const std::string path = dir / "p.TSK";
  const Bytes good = test::TaskFile("VK58G21", {1, 2, 3, 4});
  Bytes otherMark = good;
  // Changing the second byte turns "TK" into "TX", which is refused the same way as a file too
  // short to hold the mark.
  otherMark[1] = 'X';
  struct Case {
    Bytes file;
    std::string line;
  };
  const std::string in = "' in '" + path + "'";
  const Case cases[] = {
      {{'T'}, "Error(C0007) : Unable to read 'File Mark" + in},
      {otherMark, "Error(C0007) : Unable to read 'File Mark" + in},
      {Bytes(good.begin(), good.begin() + 7), "Error(C0007) : Unable to read 'Version" + in},
      {Bytes(good.begin(), good.begin() + 11), "Error(C0007) : Unable to read 'Start Address" + in},
      {Bytes(good.begin(), good.begin() + 15), "Error(C0007) : Unable to read 'ROM Size" + in},
      {Bytes(good.begin(), good.begin() + 31), "Error(C0007) : Unable to read 'MCU Name" + in},
      {Bytes(good.begin(), good.end() - 1), "Error(C0007) : Unable to read 'Binary Code" + in},
      {test::TaskFile("VK58G21", {1, 2}, 0xFFFFFFF0), "Error(C0007) : Unable to read 'Binary Code" + in},
      {test::TaskFile("VK58G21", {}, 0), "Error(C0017) : The size of binary data is zero."},
  };
  for (const Case& c : cases) {
    Put(path, c.file);
    TaskImage task;
    std::string line;
    EXPECT_NE(ReadTaskFile(path, task, line), 0);
    EXPECT_EQ(line, c.line);
  }
  TaskImage task;
  std::string line;
  // A missing file gives message 3, not 7.
  EXPECT_EQ(ReadTaskFile(dir / "none.TSK", task, line), 3);
  EXPECT_EQ(line, "Error(C0003) : '" + dir / "none.TSK" + "' open error");
}

TEST(OptionFileTest, TakesTheRecordsItKeeps) {
  ScratchFolder dir;
  test::OptionLayout o;
  Bytes sockets;
  // Six socket records with indexes 0–5 are built, but only five are kept. The kept bytes are the
  // first three and the last two; the 16/32/16-bit fields between them are dropped.
  for (std::uint8_t i = 0; i < 6; ++i)
    sockets = Concat({sockets, Framed(0x60, Concat({{i, 0x80, 1}, Le16(1), Le32(0), Le16(2), {0xA0, i}}))});
  o.extra = Concat({
      Framed(0x88, Concat({{0, 5}, Le32(0x5000), Le32(0x20)})),   // voice
      Framed(0x88, Concat({{0, 9}, Le32(0x6000), Le32(0x30)})),   // memory
      Framed(0x88, Concat({{1, 2}, Le16(0x7777)})),               // attribute not 0: skipped
      Framed(0x88, Concat({{0, 7}, Le32(1), Le32(2)})),           // class 7: skipped
      Framed(0x62, Concat({{3}, test::Text("A=1")})),
      Framed(0x62, Concat({{3}, test::Text("B=2")})),             // the last one wins
      Framed(0x77, {1, 2, 3}),                                    // unknown type: skipped
      sockets,
  });
  Put(dir / "o.OPT", test::OptionFile(o));
  OptionInfo info;
  std::string line;
  // Only the voice offset and size and the memory size are checked from the class-5 and class-9
  // records.
  ASSERT_EQ(ReadOptionFile(dir / "o.OPT", info, line), 0) << line;
  EXPECT_EQ(info.chipName, "VK58G21");
  EXPECT_EQ(info.cfgVersion, 1);
  EXPECT_EQ(info.opnVersion, 2);
  EXPECT_EQ(info.binaryOffset, 0x100u);
  EXPECT_EQ(info.binarySize, 8u);
  EXPECT_EQ(info.bodyOptionOffset, 0x110u);
  EXPECT_EQ(info.bodyOption, (Bytes{1, 2, 0, 4}));
  EXPECT_EQ(info.voiceOffset, 0x5000u);
  EXPECT_EQ(info.voiceSize, 0x20u);
  EXPECT_EQ(info.memorySize, 0x30u);
  ASSERT_TRUE(info.misc);
  // misc holds the whole content of the last 0x62 record, including its leading byte 3.
  EXPECT_EQ(*info.misc, Concat({{3}, test::Text("B=2")}));
  ASSERT_EQ(info.sockets.size(), 5u);
  EXPECT_EQ(info.sockets[4], (Bytes{4, 0x80, 1, 0xA0, 4}));
}

TEST(OptionFileTest, ADamagedRecordEndsTheList) {
  ScratchFolder dir;
  test::OptionLayout o;
  Bytes bad = Framed(0x88, Concat({{0, 2}, Le16(0x0909)}));
  // Flipping one bit of the last byte damages the record. Reading stops there with result 0, so
  // the chip name read before it is kept, while cfgVersion (in the damaged record) and opnVersion
  // (after it) stay 0.
  bad.back() ^= 1;
  Bytes file = Concat({Framed(0x48, Concat({{7}, test::Text("TRELLIS")})),
                       Framed(0x88, Concat({{0, 1, 2}, test::Text("AB")})), bad,
                       Framed(0x88, Concat({{0, 4}, Le16(0x0303)}))});
  Put(dir / "o.OPT", file);
  OptionInfo info;
  std::string line;
  ASSERT_EQ(ReadOptionFile(dir / "o.OPT", info, line), 0);
  EXPECT_EQ(info.chipName, "AB");
  EXPECT_EQ(info.cfgVersion, 0);
  EXPECT_EQ(info.opnVersion, 0);

  // A file holding only a 0x50 record is refused with message 8 rather than read as empty.
  Put(dir / "o.OPT", Framed(0x50, {0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadOptionFile(dir / "o.OPT", info, line), 8);
  EXPECT_EQ(line, "Error(C0008) : Invalid record in '" + dir / "o.OPT" + "'");
}

TEST(InputsTest, ChipNamesMustAgreeWithoutRegardToCase) {
  ScratchFolder dir;
  Put(dir / "o.OPT", test::OptionFile({}));
  Put(dir / "a.TSK", test::TaskFile("vk58g21", test::Pattern(8)));
  Put(dir / "b.TSK", test::TaskFile("VK58G22", test::Pattern(8)));
  TaskImage task;
  OptionInfo info;
  std::string line;
  // "vk58g21" matches the option file's "VK58G21", because the comparison ignores case.
  EXPECT_EQ(ReadInputs(dir / "a.TSK", dir / "o.OPT", false, task, info, line), 0);
  EXPECT_EQ(ReadInputs(dir / "b.TSK", dir / "o.OPT", true, task, info, line), 10);
  // A real mismatch gives message 10, naming both paths with each file's chip name in parentheses.
  EXPECT_EQ(line, "Error(C0010) : MCU mismatch: '" + dir / "o.OPT" + "'(VK58G21), '" + dir / "b.TSK" + "'(VK58G22)");
}

// The option file the build ships for the default chip.
TEST(OptionFileTest, ShippedFileOfTheDefaultChip) {
  const std::string path = std::string(BRIS_STAGE_BIN) + "/vk58g21.OPT";
  const Bytes file = Get(path);
  ASSERT_GT(file.size(), 12u);
  // The first 12 bytes are compared exactly, so any change to the shipped file's leading record
  // fails this test.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 12), Concat({{0x48, 0x09, 0x00, 0x07}, Text("TRELLIS"), {0x89}}));
  OptionInfo info;
  std::string line;
  ASSERT_EQ(ReadOptionFile(path, info, line), 0) << line;
  EXPECT_EQ(info.chipName, "VK58G21");
  EXPECT_EQ(info.cfgVersion, 0x0001);
  EXPECT_EQ(info.binaryOffset, 0x100u);
  EXPECT_EQ(info.binarySize, 0x4000u);
  EXPECT_EQ(info.bodyOptionOffset, 0x4100u);
  EXPECT_EQ(info.bodyOption.size(), 4u);
  EXPECT_EQ(info.sockets.size(), 2u);
}

}  // namespace
}  // namespace mintor
