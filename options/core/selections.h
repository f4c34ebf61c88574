// Making a parsed model ready for editing and writing: per-pin options, the
// selected selections, the system clock and the option bytes.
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

// The emulator clock nearest to `frequency` (Hz); nothing for 0, which no
// divisor reaches.
std::optional<ClockFit> FitClock(std::uint32_t frequency);
// A frequency a fit reaches inside minimum..maximum for a `frequency` whose own
// fit lies outside them: the nearest found stepping in from the end it passed;
// the minimum when none is found.
std::uint32_t ReachableInRange(std::uint32_t frequency, std::uint32_t minimum, std::uint32_t maximum);

void ExpandPins(OptionModel& model);
void MapOptionFile(OptionModel& model);
void FitDefaultClock(OptionModel& model);
void InitSelections(OptionModel& model, bool fromOptionFile);
void StoreSelections(OptionModel& model);
void ResyncOffset(OptionModel& model, std::uint32_t offset);

// Position of selection `index` as a selected index counts it (enabled
// selections only, all of them for I/O options); -1 for a disabled one
// where only enabled ones count.
std::int32_t PositionOf(const BodyOption& option, std::size_t index);

// The pin name of a template: each '%' with its digits replaced by `pin`.
std::string PinName(std::string_view pinTemplate, int pin);

}  // namespace options
