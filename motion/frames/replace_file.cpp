#include "frames/replace_file.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/binio.h"

namespace motion {
namespace {

constexpr int kScratchTries = 1000;
// Far beyond the frame and offset texts built here.
constexpr std::size_t kMostBuiltBytes = 1024 * 1024;

// A sibling name that no file holds yet; the file is created exclusively and
// removed again, so the builder starts from nothing.
std::string ScratchSibling(const std::string& file) {
  for (int n = 0; n < kScratchTries; ++n) {
    std::filesystem::path candidate(file);
    candidate += ".~" + std::to_string(n);
    if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
      std::fclose(f);
      std::filesystem::remove(candidate);
      return candidate.string();
    }
  }
  return {};
}

}  // namespace

bool ReplaceFileWith(const std::string& file, const std::function<bool(const std::string& scratch)>& build) {
  // The INI module writes at a path, so the new file is built beside the target first; the
  // platform's replacement then puts its bytes in place (a link stays a link, the mode is kept).
  const std::string scratch = ScratchSibling(file);
  if (scratch.empty()) return false;
  std::vector<std::uint8_t> bytes;
  const bool built = build(scratch) && plat::ReadFile(scratch, bytes, kMostBuiltBytes);
  std::error_code ec;
  std::filesystem::remove(scratch, ec);
  return built && plat::WriteFileAtomic(file, std::span<const std::uint8_t>(bytes));
}

}  // namespace motion
