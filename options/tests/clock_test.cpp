#include <gtest/gtest.h>

#include <random>

#include "clock_support.h"
#include "model.h"
#include "selections.h"
#include "session.h"
#include "support.h"

namespace options {
namespace {

using test::ReachableIn;

std::uint64_t Distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Ranges worth naming, then generated ones from 1 Hz to 40 MHz, narrow and wide.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges(std::mt19937& random, int generated) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = {
      {2100000, 2140000},   // between two divisors of both crystals
      {25000000, 30000000}, // above both crystals
      {30000000, 2000000000},
      {32000, 20000000},    // the shipped chips' range
      {2000000, 2000000},   // one reachable frequency
      {32768, 32768},       {1, 1},  {0, 0},
  };
  std::uniform_int_distribution<std::uint32_t> low(1, 40000000);
  std::uniform_int_distribution<int> digits(0, 7);
  for (int i = 0; i < generated; ++i) {
    const std::uint32_t from = low(random);
    std::uint32_t width = 1;
    for (int d = digits(random); d > 0; --d) width *= 10;
    ranges.push_back({from, from + std::uniform_int_distribution<std::uint32_t>(0, width)(random)});
  }
  return ranges;
}

// The nearest clock in a range is the nearest of all the frequencies a clock
// setting reaches inside it, and it runs at what it says; a range that holds
// none gets none, and the clock for it is then the nearest one outside.
TEST(NearestClockInRangeTest, IsTheNearestReachableFrequencyInside) {
  std::mt19937 random(121);
  for (const auto& [minimum, maximum] : Ranges(random, 3000)) {
    const auto [first, last] = ReachableIn(minimum, maximum);
    std::vector<std::uint32_t> asked = {0, minimum, maximum, minimum / 2 + maximum / 2, maximum + 1000, 4000000,
                                        std::uniform_int_distribution<std::uint32_t>(1, 50000000)(random)};
    if (first != last) asked.push_back(*first), asked.push_back(*(last - 1));  // reachable: kept exactly
    for (const std::uint32_t f : asked) {
      SCOPED_TRACE(std::to_string(f) + " in " + std::to_string(minimum) + ".." + std::to_string(maximum));
      const auto fit = NearestClockInRange(f, minimum, maximum);
      const auto forRange = ClockForRange(f, minimum, maximum);
      if (first == last) {
        EXPECT_FALSE(fit);
        const auto nearest = FitClock(std::clamp(f, minimum, maximum));
        ASSERT_EQ(forRange.has_value(), nearest.has_value());
        if (forRange) {
          EXPECT_EQ(forRange->frequency, nearest->frequency);
        }
      } else {
        ASSERT_TRUE(fit);
        EXPECT_GE(fit->frequency, minimum);
        EXPECT_LE(fit->frequency, maximum);
        std::uint64_t best = UINT64_MAX;
        for (auto it = first; it != last; ++it) best = std::min(best, Distance(*it, f));
        EXPECT_EQ(Distance(fit->frequency, f), best);
        if (std::binary_search(first, last, f)) {
          EXPECT_EQ(fit->frequency, f);
        }
        ASSERT_TRUE(forRange);
        EXPECT_EQ(forRange->frequency, fit->frequency);
      }
      for (const auto& given : {fit, forRange}) {
        if (given) {
          EXPECT_EQ(ClockOf(given->clockMode, given->crystalSelect, given->divisor), given->frequency);
        }
      }
    }
  }
}

TEST(ClockOfTest, ReadsEachMode) {
  EXPECT_EQ(ClockOf(kClockDivided, 0, 5), 4000000u);
  EXPECT_EQ(ClockOf(kClockDivided, 1, 4), 4295440u);
  EXPECT_EQ(ClockOf(kClockDivided, 1, 0), 21477200u);
  EXPECT_EQ(ClockOf(kClockDivided, 1, 65535), 327u);
  EXPECT_EQ(ClockOf(kClock32K, 1, 9), 32768u);
  EXPECT_FALSE(ClockOf(kClockExternal, 0, 5));
}

// Saving (what `Trellis save` and the build do) a file or the defaults of
// every shipped chip under generated ranges: the SysFreq written is the
// clock its setting runs at. A stored clock its range holds stays as it is;
// one the range leaves moves to a clock inside it, or, where no setting
// reaches into the range, to the nearest clock outside it. A file that
// states another clock than its setting gives (as older builds wrote) is
// saved with the setting's clock.
TEST(SavedClockTest, IsTheClockOfTheSettingWrittenBesideIt) {
  enum { kDefaults, kFile, kOlderFile };
  test::ScratchFolder scratch;
  const auto chips = test::ShippedChips(BRIS_CHIP_TEXTS);
  ASSERT_FALSE(chips.empty());
  std::mt19937 random(9104);
  std::uniform_int_distribution<std::uint32_t> anyClock(1000, 26000000);
  const std::string path = scratch.Path("saved.OPT");
  int kept = 0, moved = 0, outside = 0;
  for (const test::ShippedChip& chip : chips) {
    for (const auto& [minimum, maximum] : Ranges(random, 60)) {
      if (minimum == 0) continue;  // a range of 0 Hz: no clock at all
      const auto [first, last] = ReachableIn(minimum, maximum);
      for (const int start : {kDefaults, kFile, kOlderFile}) {
        const bool fromFile = start != kDefaults;
        const char* from =
            start == kDefaults ? " from the defaults" : start == kFile ? " from a file" : " from an older file";
        SCOPED_TRACE(chip.body + " " + std::to_string(minimum) + ".." + std::to_string(maximum) + from);
        test::PackChip(scratch.Folder(), chip.body, test::WithClockRange(chip.text, minimum, maximum, fromFile));
        std::filesystem::remove(path);
        std::optional<std::uint32_t> stored;
        if (fromFile) {
          // A file with the watchdog off, its clock and the setting for it: the 4-8 MHz range gives way.
          OptionModel m;
          ASSERT_EQ(PrepareModel(m, scratch.Folder(), chip.body, path, 0), 1);
          const auto fit = FitClock(anyClock(random));
          ASSERT_TRUE(fit);
          // An older file: the clock stated 1 kHz off the one its setting gives.
          const std::uint32_t stated = fit->frequency + (start == kOlderFile ? 1000 : 0);
          const_cast<MiscItem*>(FindMiscItem(m, "SysFreq"))->value = static_cast<std::int32_t>(stated);
          m.clockMode = fit->clockMode, m.crystalSelect = fit->crystalSelect, m.clockDivisor = fit->divisor;
          ASSERT_EQ(WriteOptionFile(m, path), 1);
          ASSERT_EQ(test::ReadWrittenClock(chip.body, path).stated, stated);
          stored = fit->frequency;
        }
        ASSERT_EQ(SaveOptionFile(scratch.Folder(), chip.body, path, 0), 1);
        const test::WrittenClock written = test::ReadWrittenClock(chip.body, path);
        ASSERT_TRUE(written.runs) << written.line;
        EXPECT_EQ(written.stated, written.runs) << written.line;
        const std::uint32_t runs = *written.runs;
        if (stored && *stored >= minimum && *stored <= maximum) {
          EXPECT_EQ(runs, *stored);
          ++kept;
        } else if (first != last) {
          EXPECT_GE(runs, minimum);
          EXPECT_LE(runs, maximum);
          ++moved;
        } else {
          ++outside;
        }
      }
    }
  }
  // The generated cases reach every branch.
  EXPECT_GT(kept, 0);
  EXPECT_GT(moved, 0);
  EXPECT_GT(outside, 0);
}

}  // namespace
}  // namespace options
