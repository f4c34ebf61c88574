// The LCD link and the emulator type from the chip configuration.
#include <gtest/gtest.h>

#include "ice_type.h"
#include "lcd_link.h"
#include "library_state.h"
#include "platform/binio.h"
#include "created_names.h"
#include "scratch_folder.h"
#include "spindle/exports.h"
#include "toolshared/cfgcontainer.h"
#include "virtual_emulator.h"

namespace spindle {
namespace {

// The suffix letter picks the base: B binary, H hex, O octal, none decimal. Leading spaces and
// tabs are skipped. For example "101B" is 4+0+1 = 5, "17O" is 8+7 = 15 and "1BH" is 16+11 = 27.
TEST(IceTypeTest, NumbersAndLines) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  for (const Case& c : {Case{"101B", 5}, Case{"1BH", 27}, Case{" \t0C0H", 0xC0}, Case{"17O", 15}, Case{"255", 255}}) {
    std::size_t at = 0;
    EXPECT_EQ(ParseIceNumber(c.text, at), c.value) << c.text;
  }
  // A line with only a type and one more field is not a valid ICE_TYPE line. The text after ';' is
  // a comment, as the next line shows.
  EXPECT_FALSE(ParseIceTypeLine("7, 255 ; one comma"));
  const auto line = ParseIceTypeLine("5, 255, 80H, 255, 0C0H, 2 ; core of any version, socket 0 C0H version 2");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->iceType, 5u);
  // By the line's own comment, 80H with 255 accepts id[0] = 0x80 whatever id[1] holds. 0C0H, 2
  // needs id[4] = 0xC0 and id[5] = 2 exactly, so setting id[5] to 3 below breaks the match.
  std::array<std::uint8_t, 12> id = {0x80, 0x07, 0xA0, 1, 0xC0, 2, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  EXPECT_TRUE(IceTypeMatches(*line, id));
  id[5] = 3;
  EXPECT_FALSE(IceTypeMatches(*line, id));
}

class EmulatorTypeTest : public testing::Test {
 protected:
  // TMP points into the scratch folder so any temporary file the library writes lands there and
  // can be counted. Port 2 is set in the shared state before each test.
  void SetUp() override {
    RelocateLibrary(folder_ / "libSpindle32.so");
    setenv("TMP", folder_.Path().c_str(), 1);
    emulator_ = VirtualEmulator::Install();
    Shared().SetPort(2);
  }
  // Both channels are cleared and TMP is unset so later tests start without this test's emulator
  // or folder.
  void TearDown() override {
    unsetenv("TMP");
    SetAdaptorChannel(nullptr);
    SetDriverChannel(nullptr);
  }
  // The text is stored scrambled as a config file is kept on disk, so the library has to
  // unscramble it before parsing. The full path is returned for the call.
  std::string Cfg(const std::string& name, const std::string& text) const {
    const auto stored = toolshared::ScrambleCfgText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    plat::WriteFileAtomic(folder_ / name, stored);
    return folder_ / name;
  }

  plat::testing::ScratchFolder folder_;
  std::shared_ptr<VirtualEmulator> emulator_;
};

// Lines are tried in order. "3, 255, 81H, 255" wants a core of 81H and fails, "5, ..." matches the
// board placed below, and 5 is returned, so "6, 255" is never reached.
TEST_F(EmulatorTypeTest, TheFirstMatchingLineGivesTheType) {
  // Socket 0 of the virtual emulator holds a board C0H of version 2.
  emulator_->Space(1)[7296 * 8] = 0xC0;
  emulator_->Space(1)[7297 * 8] = 2;
  const std::string cfg = Cfg("chip.CFG",
                              "[body]\r\n'X'\r\n[ICE_TYPE]\r\n; type, socket 3, pairs\r\n\r\n"
                              "3, 255, 81H, 255\r\n5, 255, 80H, 255, 0C0H, 2\r\n6, 255\r\n[FPGA]\r\n"
                              "4, \"OTHER\", 1\r\n5, \"CIRCUIT_5\", 12H ; the fifth\r\n");
  EXPECT_EQ(GetICEType(cfg.c_str()), 5);
  char name[kMaxCircuitName + 1] = {};
  std::uint16_t number = 0;
  // The FPGA lookup finds type 5's line and returns 1 with the quoted name and the number 12H. A
  // type absent from the section gives -2 and a missing file gives -1.
  EXPECT_EQ(GetCircuitNameFromFPGASection(5, cfg.c_str(), name, &number), 1);
  EXPECT_STREQ(name, "CIRCUIT_5");
  EXPECT_EQ(number, 0x12);
  EXPECT_EQ(GetCircuitNameFromFPGASection(9, cfg.c_str(), name, &number), -2);
  EXPECT_EQ(GetCircuitNameFromFPGASection(5, (folder_ / "none.CFG").c_str(), name, &number), -1);
  // Only chip.CFG remains, so the unscrambled copy written under TMP is gone after each call,
  // including the failing ones.
  EXPECT_EQ(plat::testing::EntryCount(folder_.Path()), 1u);  // no plain copy stays
}

// The plain copy's name is new each time, so nobody can take it (or all of them) first.
TEST_F(EmulatorTypeTest, ThePlainCopysNameCannotBeForeseen) {
  emulator_->Space(1)[7296 * 8] = 0xC0;
  emulator_->Space(1)[7297 * 8] = 2;
  const std::string cfg = Cfg("chip.CFG", "[ICE_TYPE]\r\n5, 255, 80H, 255, 0C0H, 2\r\n");
  std::vector<std::string> names;
  // Each call is expected to create exactly one name. Two runs must therefore give two entries
  // that differ.
  for (int run = 0; run < 2; ++run)
    for (const std::string& name : plat::testing::CreatedNames(folder_.Path(), [&] { EXPECT_EQ(GetICEType(cfg.c_str()), 5); }))
      names.push_back(name);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
}

// "7, 255" is malformed, so parsing stops there and "5, 255" is never read. The result is 0 with
// one error line on standard error.
TEST_F(EmulatorTypeTest, AMalformedLineEndsTheSection) {
  const std::string cfg = Cfg("chip.CFG", "[ICE_TYPE]\r\n7, 255\r\n5, 255\r\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetICEType(cfg.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SPINDLE32: Internal Error: Invaild [ICE_TYPE]\n");
}

// The bytes at system addresses 2560 and 2561 set a board of type C. The path names no file in the
// scratch folder.
TEST_F(EmulatorTypeTest, ANewTypeCBoardOfTheVk70FamilyNeedsNoFile) {
  emulator_->Space(3)[2560 * 8] = 'C';
  emulator_->Space(3)[2561 * 8] = 0;
  EXPECT_EQ(GetICEType((folder_ / "cfg]/vk70x.cfg").c_str()), -1);
}

TEST_F(EmulatorTypeTest, LcdBlocks) {
  std::uint8_t block[128] = {};
  emulator_->frames.clear();
  // Block 0 returns 1 with 55H AAH in its first two bytes. At most one frame, the status read,
  // reaches the emulator.
  EXPECT_EQ(LCDReadBlock(0, block), 1);
  EXPECT_EQ(block[0], 0x55);
  EXPECT_EQ(block[1], 0xAA);
  EXPECT_TRUE(emulator_->frames.size() <= 1u);  // at most the status read, no LCD exchange

  // With 80H at system address 2, block 16 returns 0x55AA and the block is cleared. Byte 5, set to
  // 9 first, shows the clearing.
  emulator_->Space(3)[2 * 8] = 0x80;  // no LCD data
  block[5] = 9;
  EXPECT_EQ(LCDReadBlock(16, block), 0x55AA);
  EXPECT_EQ(block[5], 0);
}

// Each output row is 8 bytes wide, so it holds 64 columns at one bit per column. data[9] = 0x80 is
// column 9, row 7, and lands in byte 7*8 + 9/8 = 57, bit 9%8 = 1, giving 0x02.
TEST(LcdConversionTest, RowsOfSixtyFourColumns) {
  std::vector<std::uint8_t> data(128, 0);
  data[0] = 0x01;  // column 0, row 0
  data[9] = 0x80;  // column 9, row 7
  const std::array<std::uint8_t, 8> narrow = {0, 0, 8, 10, 2, 0, 0, 0};
  const auto rows = ConvertLcdType9(narrow, data);
  EXPECT_EQ(rows[0], 0x01);
  EXPECT_EQ(rows[7 * 8 + 1], 0x02);
  // A header that claims more columns than there are never reads past the data.
  const std::array<std::uint8_t, 8> wide = {0, 0, 16, 255, 0, 0, 0, 0};
  ConvertLcdType9(wide, data);
  const std::array<std::uint8_t, 8> many = {0, 0, 200, 0, 5, 0, 0, 0};
  // Type 12 with 200 in header byte 2 still maps data[0] = 0x01 to the first output byte
  // unchanged.
  const auto type12 = ConvertLcdType12(many, data);
  EXPECT_EQ(type12[0], 0x01);
}

}  // namespace
}  // namespace spindle
