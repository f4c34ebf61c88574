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
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link stays a link: the file it names is the one replaced.
  fs::path target(file);
  if (fs::symlink_status(target, ec).type() == fs::file_type::symlink) {
    target = fs::weakly_canonical(target, ec);
    if (ec) return false;
  }
  const std::string scratch = ScratchSibling(target.string());
  if (scratch.empty()) return false;
  if (!build(scratch)) {
    fs::remove(scratch, ec);
    return false;
  }
  // The new file keeps the old one's permissions.
  const fs::file_status old = fs::status(target, ec);
  if (!ec && fs::exists(old)) fs::permissions(scratch, old.permissions(), ec);
  ec.clear();
  fs::rename(scratch, target, ec);
  if (!ec) return true;
  fs::remove(scratch, ec);
  return false;
}

}  // namespace motion
