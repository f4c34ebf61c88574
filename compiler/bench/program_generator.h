// BrisBASIC programs of a chosen length, built from the constructs brisbc
// compiles, for timing the compiler on large sources.
#pragma once
#include <string>

namespace brisbc_bench {

// A program of exactly `lines` lines (at least a minimal Main): global
// declarations, Functions and Subs of a few dozen lines each, and Main.
std::string GenerateProgram(int lines);

}  // namespace brisbc_bench
