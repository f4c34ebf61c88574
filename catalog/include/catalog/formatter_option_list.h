// The option list of a System function that talks to an I2C device: values
// to write, or variables to read, turned into calls of the run-time I2C routines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/call_definitions.h"
#include "catalog/module.h"

namespace catalog {

// `argumentIndex` is the position of the option list among the call's
// arguments; the record at that position of `params` must be a choice item.
// Returns the C text or a "~~" marker.
std::u16string ExpandOptionFormatters(std::size_t argumentIndex, const std::vector<std::u16string>& arguments,
                                      const CModule& system, std::u16string_view function,
                                      const std::vector<SystemParamDef>& params);

}  // namespace catalog
