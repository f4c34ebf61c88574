// Whole-file reads and writes of the library manager.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace objlib::detail {

enum class FileRead { kOk, kMissing, kUnreadable };
FileRead ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// Creates `path` only when no file of that name exists, then writes `bytes`.
// A failed write removes the new file.
bool WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace objlib::detail
