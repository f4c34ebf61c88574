// The emulator's system clock: what a clock setting (clock mode, crystal,
// divisor) runs at, and the setting that comes nearest to a frequency. Every
// SysFreq value written beside a clock setting comes from here.
#pragma once
#include <cstdint>
#include <optional>

#include "model.h"

namespace options {

struct ClockFit {
  std::uint8_t clockMode = kClockExternal;
  std::uint8_t crystalSelect = 0;
  std::uint16_t divisor = 0;
  std::uint32_t frequency = 0;
};

inline constexpr std::uint32_t kCrystalA = 24000000;
inline constexpr std::uint32_t kCrystalB = 21477200;
inline constexpr std::uint32_t kLowClock = 32768;

// The frequency (Hz) a clock setting runs at; nothing for the external clock.
std::optional<std::uint32_t> ClockOf(std::uint8_t clockMode, std::uint8_t crystalSelect, std::uint16_t divisor);
// The model's clock setting, read the same way.
std::optional<std::uint32_t> ModelClock(const OptionModel& model);

// The emulator clock nearest to `frequency` (Hz); nothing for 0, which no
// divisor reaches.
std::optional<ClockFit> FitClock(std::uint32_t frequency);

// The clock inside minimum..maximum nearest to `frequency`, computed from
// each source's divisors; nothing when no setting lands inside the range.
std::optional<ClockFit> NearestClockInRange(std::uint32_t frequency, std::uint32_t minimum, std::uint32_t maximum);

// The clock a value under a range gets: the nearest one inside the range, or,
// for a range no setting reaches, the one nearest to the value taken into it.
// Nothing only for a range of 0 Hz.
std::optional<ClockFit> ClockForRange(std::uint32_t frequency, std::uint32_t minimum, std::uint32_t maximum);

// Every TYPEIN_MODE "SysFreq" item takes the clock the model's setting runs
// at; nothing changes while the clock is external.
void StateModelClock(OptionModel& model);

}  // namespace options
