#include "frames/replace_file.h"

#include <cstdio>
#include <filesystem>

namespace motion {
namespace {

constexpr int kScratchTries = 1000;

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
  const std::string scratch = ScratchSibling(file);
  if (scratch.empty()) return false;
  std::error_code ec;
  if (!build(scratch)) {
    std::filesystem::remove(scratch, ec);
    return false;
  }
  std::filesystem::rename(scratch, file, ec);
  if (!ec) return true;
  std::filesystem::remove(scratch, ec);
  return false;
}

}  // namespace motion
