/*
 * Converts between the emulator's clock settings and frequencies. ClockOf and ModelClock compute
 * what a setting runs at. FitClock searches the divided clocks of both crystals and the 32,768 Hz
 * clock for the nearest frequency, and NearestClockInRange does the same search over divisors that
 * land inside a range. ClockForRange tries the range search first and falls back to FitClock.
 * StateModelClock copies the model's clock into its SysFreq type-in items.
 */
#include "clock.h"

#include <algorithm>

#include "platform/text.h"

namespace options {
namespace {

// Divisors run from 1 to 65,536: the stored divisor is one less.
constexpr std::uint64_t kMostDivisor = 65536;

// Only the low bit counts, so a select of 2 picks crystal A.
std::uint32_t CrystalOf(std::uint8_t crystalSelect) { return (crystalSelect & 1) ? kCrystalB : kCrystalA; }

std::uint64_t Distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::optional<std::uint32_t> ClockOf(std::uint8_t clockMode, std::uint8_t crystalSelect, std::uint16_t divisor) {
  switch (clockMode) {
    // Widening before adding 1 lets stored divisor 65,535 divide by 65,536 without wrapping;
    // divisor 1 on crystal A gives 12,000,000.
    case kClockDivided: return CrystalOf(crystalSelect) / (std::uint32_t{divisor} + 1);
    case kClock32K: return kLowClock;
    default: return std::nullopt;
  }
}

std::optional<std::uint32_t> ModelClock(const OptionModel& model) {
  return ClockOf(model.clockMode, model.crystalSelect, model.clockDivisor);
}

std::optional<ClockFit> FitClock(std::uint32_t f) {
  if (f == 0) return std::nullopt;
  struct Candidate {
    std::uint32_t divisor, frequency;
    std::uint64_t error;
  };
  const auto fit = [f](std::uint32_t crystal) {
    // Truncation can leave the nearer divisor one above. For example, crystal A at 7,000,000 Hz
    // gives n = 3 (8,000,000 Hz) against 4 (6,000,000 Hz): both miss by 1,000,000, so the strict
    // test keeps 3.
    std::uint32_t n = std::clamp<std::uint32_t>(crystal / f, 1, 65535);
    const auto err = [&](std::uint32_t d) { return Distance(crystal / d, f); };
    if (err(n + 1) < err(n)) ++n;
    return Candidate{n, crystal / n, err(n)};
  };
  const Candidate a = fit(kCrystalA);
  const Candidate b = fit(kCrystalB);
  const std::uint64_t e32 = Distance(kLowClock, f);
  // On a tie, crystal A is chosen.
  const bool useA = a.error <= b.error;
  const Candidate& best = useA ? a : b;
  // The 32,768 Hz clock wins whenever it is no farther than the best divided clock.
  if (best.error >= e32) return ClockFit{kClock32K, 0, 0, kLowClock};
  return ClockFit{kClockDivided, static_cast<std::uint8_t>(useA ? 0 : 1), static_cast<std::uint16_t>(best.divisor - 1),
                  best.frequency};
}

std::optional<ClockFit> NearestClockInRange(std::uint32_t f, std::uint32_t minimum, std::uint32_t maximum) {
  std::optional<ClockFit> best;
  std::uint64_t bestError = 0;
  const auto offer = [&](const ClockFit& candidate) {
    const std::uint64_t error = Distance(candidate.frequency, f);
    // The strict test keeps the earlier candidate on a tie, so crystal A and the smaller divisor
    // win ties.
    if (!best || error < bestError) best = candidate, bestError = error;
  };
  for (std::uint8_t select = 0; select < 2; ++select) {
    const std::uint64_t crystal = CrystalOf(select);
    // crystal / n lies in minimum..maximum exactly for n in low..high.
    const std::uint64_t low = std::max<std::uint64_t>(1, crystal / (std::uint64_t{maximum} + 1) + 1);
    // This is the largest n whose quotient still reaches minimum; a minimum of 0 admits every
    // divisor.
    const std::uint64_t high = std::min(kMostDivisor, minimum == 0 ? kMostDivisor : crystal / minimum);
    if (low > high) continue;
    // crystal / n falls as n grows: the nearest lies at the quotient or one above.
    const std::uint64_t q = f == 0 ? kMostDivisor : crystal / f;
    // Both candidates may clamp to the same n; offering it twice changes nothing.
    for (const std::uint64_t n : {std::clamp(q, low, high), std::clamp(q + 1, low, high)})
      offer({kClockDivided, select, static_cast<std::uint16_t>(n - 1), static_cast<std::uint32_t>(crystal / n)});
  }
  if (kLowClock >= minimum && kLowClock <= maximum) {
    // The 32,768 Hz clock wins a tie, as in the plain fit.
    const std::uint64_t error = Distance(kLowClock, f);
    if (!best || error <= bestError) best = ClockFit{kClock32K, 0, 0, kLowClock}, bestError = error;
  }
  return best;
}

std::optional<ClockFit> ClockForRange(std::uint32_t f, std::uint32_t minimum, std::uint32_t maximum) {
  if (const auto inside = NearestClockInRange(f, minimum, maximum)) return inside;
  // A reversed range passes f through unclamped; FitClock gives nothing when the value comes out
  // 0.
  return FitClock(minimum <= maximum ? std::clamp(f, minimum, maximum) : f);
}

void StateModelClock(OptionModel& model) {
  const auto clock = ModelClock(model);
  // The external clock has no frequency, so the items keep their values.
  if (!clock) return;
  for (MiscItem& item : model.miscItems)
    if (item.mode == kTypeInMode && plat::EqualsNoCase(item.name, "SysFreq"))
      item.value = static_cast<std::int32_t>(*clock);
}

}  // namespace options
