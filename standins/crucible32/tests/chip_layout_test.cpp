// The chip's memory layout from its configuration's [PROGRAM] section.
#include <gtest/gtest.h>

#include "chip_layout.h"

namespace crucible {
namespace {

// Only the [program] section counts, whatever its case, so the BANK line under [misc] is ignored.
// A ROM width of 16 gives widthCode 1, BANK 0 becomes the main RAM, the other banks are listed,
// and text after ';' is skipped.
TEST(ChipLayout, ProgramSectionGivesTheMcuInformation) {
  const auto chip = ParseChipLayout(
      "[body]\r\nROM, 5, 6, 8\r\n"
      "[program]\r\nROM, 0, 1FFFh, 16\r\nSTACK, 8\r\n"
      "BANK, 0, 0080h, 00FFh\r\nBANK, 1, 0100h, 01FFh ; the second bank\r\nREG, 'STATUS', 0003h\r\n"
      "[misc]\r\nBANK, 2, 0200h, 02FFh\r\n");
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->widthCode, 1);
  EXPECT_EQ(chip->fill, 0);
  EXPECT_EQ(chip->romFirst, 0u);
  EXPECT_EQ(chip->romLast, 0x1FFFu);
  EXPECT_EQ(chip->further, 8);
  EXPECT_EQ(chip->mainRam.first, 0x0080);
  EXPECT_EQ(chip->mainRam.last, 0x00FF);
  ASSERT_EQ(chip->ramBanks.size(), 1u);
  EXPECT_EQ(chip->ramBanks[0].first, 0x0100);
  EXPECT_EQ(chip->ramBanks[0].last, 0x01FF);
}

// A ROM width of 8 gives widthCode 0. A layout that lacks either the ROM line or the BANK line is
// refused.
TEST(ChipLayout, ByteWideRomAndMissingLines) {
  const auto narrow = ParseChipLayout("[PROGRAM]\nROM, 0, 3FFh, 8\nBANK, 0, 20h, 7Fh\n");
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->widthCode, 0);
  EXPECT_EQ(narrow->fill, 0);
  EXPECT_FALSE(ParseChipLayout("[PROGRAM]\nBANK, 0, 20h, 7Fh\n"));
  EXPECT_FALSE(ParseChipLayout("[PROGRAM]\nROM, 0, 3FFh, 8\n"));
}

// A chip name with folder parts is refused even when it would reach a real file; a plain name
// loads from the staged folder.
TEST(ChipLayout, ChipNamesThatAreNoFileNameAreRefused) {
  EXPECT_FALSE(LoadChipLayout("/nonexistent/", "VK58G21"));
  EXPECT_FALSE(LoadChipLayout(BRIS_STAGE_BIN_FOR_TESTS, "../Bin/VK58G21"));
  EXPECT_TRUE(LoadChipLayout(BRIS_STAGE_BIN_FOR_TESTS, "VK58G21"));
}

}  // namespace
}  // namespace crucible
