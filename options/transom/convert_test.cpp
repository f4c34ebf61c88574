/*
 * Tests the converter end to end against scrambled chip configurations written into a per-test
 * scratch folder. ConvertTest packs three small chips, SRC, DST and ALSO, whose options differ in
 * blanks, case, codes or selection order, and writes an SRC option file; each test runs Convert or
 * CompareSelections and reads the written target back. ShippedClockTest adds the shipped chips and
 * checks how the source clock is carried into the target's SysFreq range, over fixed cases and
 * over every allowed pair with fixed and seeded random clocks.
 */
#include "convert.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // The converter descrambles each configuration before reading it, so the plain text is scrambled
  // before it is stored.
  void Pack(const std::string& name, const std::string& plain) {
    const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write(name, std::string(stored.begin(), stored.end()));
  }
  void SetUp() override {
    // SRC's CONVERT line allows DST and ALSO only, and the text after ';' is dropped when it is
    // read.
    Pack("SRC.CFG",
         "[body]\n'SRC', 0, 0, 0\noption_code 0, 0\n"
         "'Watchdog', 0, 1, non_io_item, 2, 'w'\n0, 'Disable'\n1, 'Enable'\n"
         "'PA%0', 1, 3, io_item, 2, 'a'\n0, 'in'\n1, 'out'\n"
         "'Gone', 0, 6, non_io_item, 1, 'g'\n0, 'x'\n"
         "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'clock'\n1KHz, 9000KHz\n"
         "[program]\nCONVERT, DST, ALSO ; comment\n");
    // DST names the watchdog with a blank, puts ENABLE at code 2 and adds PB and Spare, which no
    // SRC option matches.
    Pack("DST.CFG",
         "[body]\n'DST', 0, 0, 0\noption_code 0, 0\n"
         "'Watch dog', 0, 2, non_io_item, 2, 'w'\n0, 'DISABLE'\n2, 'ENABLE'\n"
         "'PA%0', 1, 3, io_item, 2, 'a'\n0, 'IN'\n1, 'OUT'\n"
         "'PB%0', 1, 30h, io_item, 2, 'b'\n0, 'in'\n1, 'out'\n"
         "'Spare', 0, 4, non_io_item, 2, 's'\n0, 'off'\n4, 'on'\n"
         "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'clock'\n1KHz, 9000KHz\n");
    // ALSO lists the watchdog's selections in reverse order and has no [program] section, so it
    // can only be a target.
    Pack("ALSO.CFG",
         "[body]\n'ALSO', 0, 0, 0\noption_code 0, 0\n"
         "'watchdog', 0, 1, non_io_item, 2, 'w'\n1, 'enable'\n0, 'disable'\n"
         "'PA%0', 1, 3, io_item, 2, 'a'\n0, 'in'\n1, 'out'\n"
         "'Gone', 0, 6, non_io_item, 1, 'g'\n0, 'x'\n");
    // The source option file: watchdog on, PA1 out.
    options::OptionModel m;
    // The model is prepared while none.OPT does not exist.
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
  // The report callback keeps a copy because the list is cleared by the next conversion.
  const int result = Convert(scratch_.Folder(), scratch_.Path("src.OPT"), scratch_.Path("dst.OPT"), "SRC", "DST",
                             [&](const std::vector<std::string>& lines) { shown = lines; });
  EXPECT_EQ(result, kSomeNotTranslated);
  // Only target options appear: the PB pins give one group line and SRC's Gone is not named.
  EXPECT_EQ(shown, (std::vector<std::string>{"The following options cannot be translated from SRC to DST",
                                             "Review the mask option dialog and setup the options", "PB", "Spare"}));
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "DST", scratch_.Path("dst.OPT")), 1);
  // "Watch dog" takes ENABLE (2), PA1 takes OUT (2).
  EXPECT_EQ(back.loadedOptionBytes, (std::vector<std::uint8_t>{2, 2}));
  // A conversion that lists untranslated options still shows no message box.
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ConvertTest, EveryOptionTranslatedGivesOneAndNoReport) {
  bool reported = false;
  // The target path is the source path; the source is read before the target is written, so the
  // file can be overwritten.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), scratch_.Path("src.OPT"), "SRC", "ALSO",
                    [&](const std::vector<std::string>&) { reported = true; }),
            kAllTranslated);
  // No callback: the list holds only its two opening lines.
  EXPECT_FALSE(reported);
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "ALSO", scratch_.Path("src.OPT")), 1);
  // The watchdog takes code 1 for 'enable' although ALSO lists that selection first.
  EXPECT_EQ(back.loadedOptionBytes, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(ConvertTest, RefusalsAndFailures) {
  Messages messages;
  scratch_.Write("bad.OPT", "junk");
  // Not on the CONVERT line: the option file is not even read.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("bad.OPT"), "", "SRC", "OTHER", nullptr), kNotAllowed);
  // A source with no configuration in the folder is refused silently as well.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), "", "NOSUCH", "DST", nullptr), kNotAllowed);
  EXPECT_TRUE(messages.shown.empty());
  // Without a target path nothing is written.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), "", "SRC", "ALSO", nullptr), kAllTranslated);
  // A missing source option file gives kNotLoaded without any message.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("missing.OPT"), scratch_.Path("x.OPT"), "SRC", "DST", nullptr),
            kNotLoaded);
  // A file that is there but unreadable is reported once, which is the only message in this test.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("bad.OPT"), scratch_.Path("x.OPT"), "SRC", "DST", nullptr),
            kNotLoaded);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Invalid OPT format!"});
  // Neither failed conversion created the target file.
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("x.OPT")));
  // A target that cannot be written is no success, and the writer's reason follows the message.
  Messages write;
  // The folder "no" does not exist inside the scratch folder, so writing there fails.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("src.OPT"), scratch_.Path("no/x.OPT"), "SRC", "ALSO", nullptr),
            kNotWritten);
  EXPECT_EQ(write.shown, std::vector<std::string>{"Write .OPT error!\n'" + scratch_.Path("no/x.OPT") +
                                                  "': No such file or directory"});
}

TEST_F(ConvertTest, APinRangeTranslatesPinByPin) {
  // The source keeps PC%0 as one non-I/O option named PC0-3, while the target splits it into
  // single I/O pins.
  Pack("RNG.CFG", "[body]\n'RNG', 0, 0, 0\noption_code 0\n'PC%0', 0, 0Fh, non_io_item, 2, 'c'\n0, 'mixed'\n5, 'odd'\n"
                  "[program]\nCONVERT, PINS\n");
  Pack("PINS.CFG", "[body]\n'PINS', 0, 0, 0\noption_code 0\n'PC%0', 0, 0Fh, io_item, 2, 'c'\n0, 'low'\n1, 'high'\n");
  options::OptionModel m;
  ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), "RNG", scratch_.Path("none.OPT"), 0), 1);
  options::FindBodyOption(m, "PC0-3")->selected = 1;  // 0101b: pins 0 and 2 high
  options::StoreSelections(m);
  ASSERT_EQ(options::WriteOptionFile(m, scratch_.Path("rng.OPT")), 1);
  // 'odd' matches neither 'low' nor 'high', so each pin takes its bit of code 5: PC0 and PC2 high,
  // PC1 and PC3 low, giving byte 0x05.
  EXPECT_EQ(Convert(scratch_.Folder(), scratch_.Path("rng.OPT"), scratch_.Path("pins.OPT"), "RNG", "PINS", nullptr),
            kAllTranslated);
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "PINS", scratch_.Path("pins.OPT")), 1);
  EXPECT_EQ(back.loadedOptionBytes, std::vector<std::uint8_t>{0x05});
}

TEST_F(ConvertTest, ComparesSelections) {
  EXPECT_EQ(CompareSelections(scratch_.Folder(), "SRC", "ALSO"), kAllTranslated);
  // The comparison needs a second-chip option named exactly like each first-chip option.
  EXPECT_EQ(CompareSelections(scratch_.Folder(), "SRC", "DST"), kSomeNotTranslated);
  // ELSE is not on SRC's CONVERT line, so it is refused before any configuration is loaded.
  EXPECT_EQ(CompareSelections(scratch_.Folder(), "SRC", "ELSE"), kNotAllowed);
}

// Conversions between the shipped chips, with the source's option file
// written as the option dialog writes it.
class ShippedClockTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    chips_ = options::test::ShippedChips(BRIS_CHIP_TEXTS);
    ASSERT_FALSE(chips_.empty());
    // The shipped chips are packed beside the fixture's own three.
    for (const auto& chip : chips_) options::test::PackChip(scratch_.Folder(), chip.body, chip.text);
  }
  // A source option file at `clock` (nothing: the external clock) with the watchdog on or off.
  void WriteSource(const std::string& body, const std::optional<options::ClockFit>& clock, bool watchdog) {
    // Removing the old file lets each case start from a fresh model instead of the previous case's
    // choices.
    std::filesystem::remove(source_);
    options::OptionModel m;
    ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), body, source_, 0), 1);
    options::FindBodyOption(m, "Watchdog")->selected = watchdog ? 1 : 0;
    options::StoreSelections(m);
    // The external clock is set first and is replaced only when a clock is given.
    m.clockMode = options::kClockExternal;
    if (clock) {
      const_cast<options::MiscItem*>(options::FindMiscItem(m, "SysFreq"))->value =
          static_cast<std::int32_t>(clock->frequency);
      m.clockMode = clock->clockMode, m.crystalSelect = clock->crystalSelect, m.clockDivisor = clock->divisor;
    }
    ASSERT_EQ(options::WriteOptionFile(m, source_), 1);
  }
  // The report list past its two opening lines.
  static std::vector<std::string> Listed() { return {ReportList().begin() + 2, ReportList().end()}; }

  std::vector<options::test::ShippedChip> chips_;
  // These paths are built from scratch_, a base-class member that is constructed before them.
  const std::string source_ = scratch_.Path("source.OPT"), target_ = scratch_.Path("target.OPT");
};

// A clock the target's range holds is kept with its crystal and divisor; one
// above it becomes the nearest clock inside it, and SysFreq is then listed.
TEST_F(ShippedClockTest, TheTargetKeepsAClockItsRangeHolds) {
  // Each case gives the source clock setting, the SysFreq line expected in the target, the clock
  // it runs at and the names listed after the opening lines.
  struct Case {
    const char* from;
    const char* to;
    options::ClockFit clock;
    const char* line;
    std::uint32_t runs;
    std::vector<std::string> listed;
  } const cases[] = {
      {"VK58G21", "VK58G22", {options::kClockDivided, 0, 5, 4000000}, "SysFreq=4000.000KHz", 4000000, {"ResetPin"}},
      {"VK58G21", "VK58G22", {options::kClockDivided, 1, 5, 3579533}, "SysFreq=3579.533KHz", 3579533, {"ResetPin"}},
      {"VK58G22", "VK58G21", {options::kClockDivided, 0, 5, 4000000}, "SysFreq=4000.000KHz", 4000000, {}},
      {"VK58G22", "VK58G21", {options::kClock32K, 0, 0, 32768}, "SysFreq=32.768KHz", 32768, {}},
      // 24,000 KHz is above the 20,000 KHz the chips run at.
      {"VK58G21", "VK58G22", {options::kClockDivided, 0, 0, 24000000}, "SysFreq=12000.000KHz", 12000000,
       {"ResetPin", "SysFreq"}},
      {"VK58G22", "VK58G21", {options::kClockDivided, 1, 0, 21477200}, "SysFreq=12000.000KHz", 12000000, {"SysFreq"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to + " at " + std::to_string(c.clock.frequency));
    WriteSource(c.from, c.clock, false);
    EXPECT_EQ(Convert(scratch_.Folder(), source_, target_, c.from, c.to, nullptr),
              c.listed.empty() ? kAllTranslated : kSomeNotTranslated);
    EXPECT_EQ(Listed(), c.listed);
    const options::test::WrittenClock written = options::test::ReadWrittenClock(c.to, target_);
    EXPECT_EQ(written.line, c.line);
    EXPECT_EQ(written.runs, c.runs);
    options::OptionModel back;
    ASSERT_EQ(options::ReadOptionFile(back, c.to, target_), 1);
    // The crystal, mode and divisor are checked only when the clock was kept; a moved clock takes
    // whatever setting fits the range.
    if (c.runs == c.clock.frequency) {
      EXPECT_EQ(back.clockMode, c.clock.clockMode);
      EXPECT_EQ(back.crystalSelect, c.clock.crystalSelect);
      EXPECT_EQ(back.clockDivisor, c.clock.divisor);
    }
  }
}

// Every allowed pair of shipped chips, the target under its own range or
// under others (4-8 MHz while its watchdog is on), over many clocks: the
// SysFreq written is the clock the written setting runs at; it is the
// source's clock when the range holds it, else the nearest clock inside the
// range (or, for a range no setting reaches, the nearest one outside); SysFreq
// is listed exactly when the clock changed, and the result follows the list.
TEST_F(ShippedClockTest, TheTargetRunsInsideItsRangeAndListsAChangedClock) {
  using options::test::ReachableIn;
  // Subtracts the smaller value from the larger so that unsigned values never wrap.
  const auto distance = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; };
  struct Range {
    std::uint32_t minimum, maximum;
  };
  // No range uses the chip's own; the others are written into the target's configuration before
  // each conversion.
  const std::optional<Range> ranges[] = {std::nullopt,  // the chip's own: 32-20000 KHz
                                         Range{1000000, 3000000}, Range{2100000, 2140000} /* none reachable */,
                                         Range{20000000, 22000000}, Range{32768, 32768}};
  // A fixed seed keeps the random clocks the same on every run.
  std::mt19937 random(9107);
  std::vector<std::optional<options::ClockFit>> clocks = {std::nullopt};  // the external clock
  for (const std::uint32_t f : {4000000u, 3579545u, 24000000u, 21477200u, 32768u, 2000000u})
    clocks.push_back(options::FitClock(f));
  for (int i = 0; i < 8; ++i)
    clocks.push_back(options::FitClock(std::uniform_int_distribution<std::uint32_t>(1000, 25000000)(random)));
  // The counters check that every branch below was reached at least once.
  int pairs = 0, kept = 0, moved = 0, outside = 0;
  for (const auto& from : chips_) {
    for (const auto& to : chips_) {
      if (from.body == to.body || !ConversionAllowed(scratch_.Folder(), from.body, to.body)) continue;
      ++pairs;
      options::test::PackChip(scratch_.Folder(), from.body, from.text);  // an earlier pair changed its range
      for (const auto& clock : clocks) {
        for (const bool watchdog : {false, true}) {
          WriteSource(from.body, clock, watchdog);
          for (const auto& range : ranges) {
            // With the chip's own range the limits are fixed; with a written range, the watchdog
            // being on gives 4 to 8 MHz instead of that range.
            const Range limits = !range ? Range{32000, 20000000} : watchdog ? Range{4000000, 8000000} : *range;
            SCOPED_TRACE(from.body + " to " + to.body + " at " + (clock ? std::to_string(clock->frequency) : "EXT") +
                         " under " + std::to_string(limits.minimum) + ".." + std::to_string(limits.maximum));
            options::test::PackChip(scratch_.Folder(), to.body,
                                    range ? options::test::WithClockRange(to.text, range->minimum, range->maximum, true)
                                          : to.text);
            const int result = Convert(scratch_.Folder(), source_, target_, from.body, to.body, nullptr);
            const std::vector<std::string> listed = Listed();
            EXPECT_EQ(result, listed.empty() ? kAllTranslated : kSomeNotTranslated);
            const auto warned = std::count(listed.begin(), listed.end(), "SysFreq");
            const options::test::WrittenClock written = options::test::ReadWrittenClock(to.body, target_);
            // The external clock gives no running clock and never lists SysFreq.
            if (!clock) {
              EXPECT_FALSE(written.runs);
              EXPECT_EQ(warned, 0);
              continue;
            }
            ASSERT_TRUE(written.runs) << written.line;
            // The stated SysFreq must be the clock the written setting runs at.
            EXPECT_EQ(written.stated, written.runs) << written.line;
            const std::uint32_t source = clock->frequency, runs = *written.runs;
            const auto [first, last] = ReachableIn(limits.minimum, limits.maximum);
            if (source >= limits.minimum && source <= limits.maximum) {
              EXPECT_EQ(runs, source);
              ++kept;
            } else if (first != last) {
              EXPECT_GE(runs, limits.minimum);
              EXPECT_LE(runs, limits.maximum);
              std::uint32_t best = UINT32_MAX;
              for (auto it = first; it != last; ++it) best = std::min(best, distance(*it, source));
              EXPECT_EQ(distance(runs, source), best);
              ++moved;
            } else {
              // When no clock inside the limits can be reached, the result is whatever
              // ClockForRange picks, which lies outside them.
              EXPECT_EQ(runs, options::ClockForRange(source, limits.minimum, limits.maximum)->frequency);
              ++outside;
            }
            // SysFreq is listed once exactly when the running clock differs from the source's.
            EXPECT_EQ(warned, runs == source ? 0 : 1);
          }
        }
      }
    }
  }
  EXPECT_GT(pairs, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(moved, 0);
  EXPECT_GT(outside, 0);
}

}  // namespace
}  // namespace transom
