// The optional data file: raw bytes, then their 16-bit sum (little-endian).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mintor {

// Reads the file and checks its closing sum; gives 0 with the bytes without
// the sum, or C0003 / C0015 with `errorLine` set.
int ReadDataFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& errorLine);

}  // namespace mintor
