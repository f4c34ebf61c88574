// The two selection expression languages: the dependency (true or false)
// and the value expression (a number), evaluated against a model.
#pragma once
#include <cstdint>

#include "model.h"

namespace options {

// Parser stacks hold this many states; one more is an overflow.
inline constexpr std::size_t kExprStackDepth = 150;

// 0 or 1. A malformed dependency is reported and counts as true.
int EvalDependency(OptionModel& model, const TokenList& tokens);

// A 32-bit value. A malformed expression (or a division by zero) is reported
// and gives 1.
std::int32_t EvalValue(OptionModel& model, const TokenList& tokens);

// The 16-bit code a body option compares with: its selected selection's value.
std::uint16_t OptionValue(const BodyOption& option);

}  // namespace options
