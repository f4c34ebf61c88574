// One run of the compiler: the command text in, the finished value out.
#pragma once
#include <string>

namespace brisbc {

// Compiles as the command text says and returns the finished value (0 or 1),
// which is also the exit status.
int RunCompiler(const std::string& commandText);

}  // namespace brisbc
