// The name of a test for a case of a table, from the case's own text.
#pragma once
#include <string>

namespace hostrun {

// Its letters and digits, each word begun in capitals: "a Float's sum" is
// "AFloatsSum", "buzzer 31\nmodules 32\n" is "Buzzer31Modules32".
std::string CaseName(const std::string& text);

}  // namespace hostrun
