// Writes a core archive: the entries zipped (deflated) and the zip stored
// through the core byte transform.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace corepack {

struct CoreArchiveEntry {
  std::string name;  // the name stored in the zip
  std::vector<std::uint8_t> bytes;
};

// True when the archive was written whole; otherwise `error` says why and no
// archive is left at `path`.
bool WriteCoreArchive(const std::string& path, const std::vector<CoreArchiveEntry>& entries, std::string& error);

// Stores any file through the transform (used for archives that are not zips).
bool StoreThroughTransform(const std::string& path, std::vector<std::uint8_t> plain, std::string& error);

}  // namespace corepack
