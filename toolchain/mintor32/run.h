// One run of Mintor32: arguments, started, .bin, the outputs in their order, finished.
#pragma once
#include <string>

namespace mintor {

// Gives the finished value (0 or 1), or 2 when the command line or the
// argument file was rejected (then nothing was reported).
int RunMintor(const std::string& commandText, const std::string& programFolder);

}  // namespace mintor
