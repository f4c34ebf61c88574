/*
 * Checks the report text built from a parsed chip description. ReportPages returns pages of lines:
 * body options come first, then misc items and program settings on a later page.
 */
#include "report.h"

#include <gtest/gtest.h>

#include "chip_fixture.h"
#include "selections.h"
#include "support.h"

namespace options {
namespace {

TEST(ReportTest, BodyMiscAndProgramBlocks) {
  OptionModel m = test::Parse(std::string(test::kChipText) +
                              "[misc]\n'Volt', TYPEIN_MODE, 5V, 1, 'v'\n2V, 5V, 'Watchdog' = 1 AND 'Clock' != 2\n");
  ExpandPins(m);
  const auto pages = ReportPages(m);
  ASSERT_EQ(pages.size(), 2u);
  const ReportPage& body = pages[0];
  // Every body line pads its first column with this run of tabs and spaces.
  const std::string indent = "\t\t\t\t                    ";
  ASSERT_GE(body.size(), 6u);
  EXPECT_EQ(body[0], "[Body]");
  EXPECT_EQ(body[1], "ADDR" + indent + "Description");
  // Offset 0 first, in mask order: Watchdog (1), then Clock (6); then PB4 and PB5 at offset 1.
  EXPECT_EQ(body[2], " 0H" + indent + "Watchdog: 00000001");
  EXPECT_EQ(body[3], indent + std::string(10, ' ') + " \t\t00000000 Off");
  EXPECT_EQ(body[5], " 0H" + indent + "Clock: 00000110");
  EXPECT_EQ(body[9], " 1H" + indent + "PB4: 00010000");
  // The misc block lists each item with its default and range or its choices; its ninth line,
  // [Program], starts the program block.
  const std::vector<std::string> misc(pages[1].begin(), pages[1].begin() + 9);
  EXPECT_EQ(misc, (std::vector<std::string>{"[MISC]", "SysFreq:\t default: 4000KHz", "\t\tRange: 32KHz -- 20000KHz",
                                            "Mode:\t", "\t\tNormal", "\t\tTurbo", "Volt:\t default: 5V",
                                            "\t\tRange: 2V -- 5V ,if Watchdog=1 AND Clock 2", "[Program]"}));
  const std::vector<std::string> program(pages[1].begin() + 9, pages[1].end());
  EXPECT_EQ(program, (std::vector<std::string>{"ROM:\t start: 0H\t End: 1FFFH \tBitWidth: 16",
                                               "BANK:\t Num: 0\t Start: 80H\t End: FFH", "STACK:\t 8",
                                               "REG:\tSTATUS\t 3H\t 0=C", "REG:\tPORTA\t 5H\t ", "LCD:\t 1\t 2\t 3\t",
                                               "FPGA:\t fp1\t 3H", "OTPONLY"}));
}

TEST(ReportTest, LongBodiesBreakEveryEightyLines) {
  // Two header lines and 66 options of two lines each: 200 body lines.
  std::string text = "[body]\n'T', 0, 0, 0\noption_code 0\n";
  for (int i = 0; i < 99; ++i) text += "'O" + std::to_string(i) + "', 0, 1, non_io_item, 1, 'o'\n0, 'x'\n";
  const auto pages = ReportPages(test::Parse(text));
  // Body lines are split into pages of at most 80. Two header lines plus 99 options of two lines
  // each make 200, which splits into 80, 80 and 40, and the misc block starts a page of its own.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].size(), 80u);
  EXPECT_EQ(pages[1].size(), 80u);
  EXPECT_EQ(pages[2].size(), 40u);
  EXPECT_EQ(pages[3].front(), "[MISC]");
}

}  // namespace
}  // namespace options
