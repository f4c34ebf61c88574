// Line reading that accepts LF and CR LF alike (and a last line without an end).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Reads one line without its line end. Returns false at end of file when no
// character was read. A lone CR at the end of the line is dropped too.
bool ReadLine(std::FILE* f, std::string& line);

// Splits a whole text into lines the same way.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace plat
