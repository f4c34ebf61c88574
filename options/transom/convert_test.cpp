#include "convert.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "clock_support.h"
#include "model.h"
#include "optionfile.h"
#include "session.h"
#include "selections.h"
#include "support.h"
#include "toolshared/cfgcontainer.h"

namespace transom {
namespace {

using options::test::Messages;

class ConvertTest : public ::testing::Test {
 protected:
  void Pack(const std::string& name, const std::string& plain) {
    const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write(name, std::string(stored.begin(), stored.end()));
  }
  void SetUp() override {
    Pack("SRC.CFG",
         "[body]\n'SRC', 0, 0, 0\noption_code 0, 0\n"
         "'Watchdog', 0, 1, non_io_item, 2, 'w'\n0, 'Disable'\n1, 'Enable'\n"
         "'PA%0', 1, 3, io_item, 2, 'a'\n0, 'in'\n1, 'out'\n"
         "'Gone', 0, 6, non_io_item, 1, 'g'\n0, 'x'\n"
         "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'clock'\n1KHz, 9000KHz\n"
         "[program]\nCONVERT, DST, ALSO ; comment\n");
    Pack("DST.CFG",
         "[body]\n'DST', 0, 0, 0\noption_code 0, 0\n"
         "'Watch dog', 0, 2, non_io_item, 2, 'w'\n0, 'DISABLE'\n2, 'ENABLE'\n"
         "'PA%0', 1, 3, io_item, 2, 'a'\n0, 'IN'\n1, 'OUT'\n"
         "'PB%0', 1, 30h, io_item, 2, 'b'\n0, 'in'\n1, 'out'\n"
         "'Spare', 0, 4, non_io_item, 2, 's'\n0, 'off'\n4, 'on'\n"
         "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'clock'\n1KHz, 9000KHz\n");
    Pack("ALSO.CFG",
         "[body]\n'ALSO', 0, 0, 0\noption_code 0, 0\n"
         "'watchdog', 0, 1, non_io_item, 2, 'w'\n1, 'enable'\n0, 'disable'\n"
         "'PA%0', 1, 3, io_item, 2, 'a'\n0, 'in'\n1, 'out'\n"
         "'Gone', 0, 6, non_io_item, 1, 'g'\n0, 'x'\n");
    // The source option file: watchdog on, PA1 out.
    options::OptionModel m;
    ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), "SRC", scratch_.Path("none.OPT"), 0), 1);
    options::FindBodyOption(m, "Watchdog")->selected = 1;
    options::FindBodyOption(m, "PA1")->selected = 1;
    options::StoreSelections(m);
    ASSERT_EQ(options::WriteOptionFile(m, scratch_.Path("src.OPT")), 1);
  }
  options::test::ScratchFolder scratch_;
};

TEST_F(ConvertTest, TranslatesByNameAndDescription) {
  Messages messages;
  std::vector<std::string> shown;
  const int result = Convert(scratch_.Folder(), scratch_.Path("src.OPT"), scratch_.Path("dst.OPT"), "SRC", "DST",
                             [&](const std::vector<std::string>& lines) { shown = lines; });
  EXPECT_EQ(result, kSomeNotTranslated);
  EXPECT_EQ(shown, (std::vector<std::string>{"The following options cannot be translated from SRC to DST",
                                             "Review the mask option dialog and setup the options", "PB", "Spare"}));
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "DST", scratch_.Path("dst.OPT")), 1);
  // "Watch dog" takes ENABLE (2), PA1 takes OUT (2).
  EXPECT_EQ(back.loadedOptionBytes, (std::vector<std::uint8_t>{2, 2}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ConvertTest, EveryOptionTranslatedGivesOneAndNoReport) {
  bool reported = false;
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), scratch_.Path("src.OPT"), "SRC", "ALSO",
                    [&](const std::vector<std::string>&) { reported = true; }),
            kAllTranslated);
  EXPECT_FALSE(reported);
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "ALSO", scratch_.Path("src.OPT")), 1);
  EXPECT_EQ(back.loadedOptionBytes, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(ConvertTest, RefusalsAndFailures) {
  Messages messages;
  scratch_.Write("bad.OPT", "junk");
  // Not on the CONVERT line: the option file is not even read.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("bad.OPT"), "", "SRC", "OTHER", nullptr), kNotAllowed);
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), "", "NOSUCH", "DST", nullptr), kNotAllowed);
  EXPECT_TRUE(messages.shown.empty());
  // Without a target path nothing is written.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), "", "SRC", "ALSO", nullptr), kAllTranslated);
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("missing.OPT"), scratch_.Path("x.OPT"), "SRC", "DST", nullptr),
            kNotLoaded);
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("bad.OPT"), scratch_.Path("x.OPT"), "SRC", "DST", nullptr),
            kNotLoaded);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Invalid OPT format!"});
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("x.OPT")));
  // A target that cannot be written is no success, and the writer's reason follows the message.
  Messages write;
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), scratch_.Path("no/x.OPT"), "SRC", "ALSO", nullptr),
            kNotWritten);
  EXPECT_EQ(write.shown, std::vector<std::string>{"Write .OPT error!\n'" + scratch_.Path("no/x.OPT") +
                                                  "': No such file or directory"});
}

TEST_F(ConvertTest, APinRangeTranslatesPinByPin) {
  Pack("RNG.CFG", "[body]\n'RNG', 0, 0, 0\noption_code 0\n'PC%0', 0, 0Fh, non_io_item, 2, 'c'\n0, 'mixed'\n5, 'odd'\n"
                  "[program]\nCONVERT, PINS\n");
  Pack("PINS.CFG", "[body]\n'PINS', 0, 0, 0\noption_code 0\n'PC%0', 0, 0Fh, io_item, 2, 'c'\n0, 'low'\n1, 'high'\n");
  options::OptionModel m;
  ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), "RNG", scratch_.Path("none.OPT"), 0), 1);
  options::FindBodyOption(m, "PC0-3")->selected = 1;  // 0101b: pins 0 and 2 high
  options::StoreSelections(m);
  ASSERT_EQ(options::WriteOptionFile(m, scratch_.Path("rng.OPT")), 1);
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("rng.OPT"), scratch_.Path("pins.OPT"), "RNG", "PINS", nullptr),
            kAllTranslated);
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "PINS", scratch_.Path("pins.OPT")), 1);
  EXPECT_EQ(back.loadedOptionBytes, std::vector<std::uint8_t>{0x05});
}

TEST_F(ConvertTest, ComparesSelections) {
  EXPECT_EQ(CompareSelections(scratch_.Folder(), "SRC", "ALSO"), kAllTranslated);
  EXPECT_EQ(CompareSelections(scratch_.Folder(), "SRC", "DST"), kSomeNotTranslated);
  EXPECT_EQ(CompareSelections(scratch_.Folder(), "SRC", "ELSE"), kNotAllowed);
}

// Converting between the shipped chips a file of any clock: the target keeps
// the source's crystal and clock mode but no divisor, and the SysFreq it
// states is the clock that setting runs at (the 3,579.533 KHz of crystal 1 and
// divisor 5 becomes 21,477.200 KHz). An external clock stays external.
TEST_F(ConvertTest, TheTargetStatesTheClockItsSettingRunsAt) {
  for (const auto& chip : options::test::ShippedChips(BRIS_CHIP_TEXTS))
    options::test::PackChip(scratch_.Folder(), chip.body, chip.text);
  const std::string source = scratch_.Path("source.OPT"), target = scratch_.Path("target.OPT");
  std::mt19937 random(9107);
  std::vector<std::uint32_t> clocks = {3579545, 4000000, 32768, 21477200, 0};  // 0: the external clock
  for (int i = 0; i < 40; ++i) clocks.push_back(std::uniform_int_distribution<std::uint32_t>(1000, 25000000)(random));
  const std::array<const char*, 2> pairs[] = {{"VK58G21", "VK58G22"}, {"VK58G22", "VK58G21"}};
  for (const auto& pair : pairs) {
    for (const std::uint32_t clock : clocks) {
      SCOPED_TRACE(std::string(pair[0]) + " to " + pair[1] + " at " + std::to_string(clock));
      std::filesystem::remove(source);
      options::OptionModel m;
      ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), pair[0], source, 0), 1);
      const auto fit = options::FitClock(clock);
      if (fit) {
        auto* freq = const_cast<options::MiscItem*>(options::FindMiscItem(m, "SysFreq"));
        freq->value = static_cast<std::int32_t>(fit->frequency);
        m.clockMode = fit->clockMode, m.crystalSelect = fit->crystalSelect, m.clockDivisor = fit->divisor;
      }
      ASSERT_EQ(options::WriteOptionFile(m, source), 1);
      ASSERT_GE(Convert(scratch_.Folder(), source, target, pair[0], pair[1], nullptr), kSomeNotTranslated);
      const options::test::WrittenClock written = options::test::ReadWrittenClock(pair[1], target);
      if (!fit) {
        EXPECT_FALSE(written.runs);
        continue;
      }
      ASSERT_TRUE(written.runs);
      EXPECT_EQ(written.stated, written.runs) << written.line;
      EXPECT_EQ(written.runs, options::ClockOf(fit->clockMode, fit->crystalSelect, 0));
      if (clock == 3579545) {
        EXPECT_EQ(written.line, "SysFreq=21477.200KHz");
      }
    }
  }
}

}  // namespace
}  // namespace transom
