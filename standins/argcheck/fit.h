// Whether one argument of a call fits one item of the argument definition.
#pragma once
#include "definition.h"
#include "type_text.h"

namespace argcheck {

bool ArgumentFits(const Argument& argument, const DefinitionItem& item);

}  // namespace argcheck
