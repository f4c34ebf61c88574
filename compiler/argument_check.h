// The outside argument checker of System function calls.
#pragma once
#include <cstdint>
#include <string>

namespace brisbc {

// 0 with the merge pattern of the arguments, 0xFF when the type text is
// malformed, or the number of the first argument that does not fit.
std::uint8_t CheckArguments(const std::string& typeText, const std::string& definition, std::string& pattern);

}  // namespace brisbc
