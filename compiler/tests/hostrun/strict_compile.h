// The host C compiler's strict check of brisbc's C or of a final C file
// without its assembly blocks, with the target header and the module
// routines' header of the Include folder in front (and on the include path): incompatible
// pointers, integer-pointer conversions, undeclared functions and a returned
// local's address are errors.
#pragma once
#include <string>

namespace hostrun {

// The host C compiler's options of the strict compile: the C dialect and the
// diagnostics that are errors.
extern const char* const kStrictOptions;

// Its diagnostics, empty when the C passes.
std::string StrictCompileErrors(const std::string& cText);

}  // namespace hostrun
