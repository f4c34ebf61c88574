// Making a parsed model ready for editing and writing: per-pin options, the
// selected selections, the system clock and the option bytes.
#pragma once
#include <cstdint>
#include <optional>

#include "clock.h"
#include "model.h"

namespace options {

void ExpandPins(OptionModel& model);
void MapOptionFile(OptionModel& model);
void FitDefaultClock(OptionModel& model);
void InitSelections(OptionModel& model, bool fromOptionFile);
void StoreSelections(OptionModel& model);
void ResyncOffset(OptionModel& model, std::uint32_t offset);

// The selection a misc item comes under once its dependencies are evaluated
// against the model's choices (InitSelections settles it there): the selected
// one while it stays enabled, else the last enabled one; null when none is.
const MiscSelection* SettledSelection(OptionModel& model, MiscItem& item);

// Position of selection `index` as a selected index counts it (enabled
// selections only, all of them for I/O options); -1 for a disabled one
// where only enabled ones count.
std::int32_t PositionOf(const BodyOption& option, std::size_t index);

// The pin name of a template: each '%' with its digits replaced by `pin`.
std::string PinName(std::string_view pinTemplate, int pin);

}  // namespace options
