// The settings of one link, filled by the command-line and batch-file parsers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tether {

struct SectionAddress {
  std::string name;
  std::uint16_t address = 0;
};

struct LinkSettings {
  bool banner = true;
  std::vector<std::string> objects;
  std::vector<std::string> libraries;  // as written; resolved by ResolveLibraries
  std::string taskFile;
  bool mapFlag = false;
  std::string mapFile;
  bool debugFlag = false;
  std::string debugFile;
  std::vector<SectionAddress> sectionAddresses;
};

// Every text buffer of the linker holds this many bytes, its zero included.
inline constexpr std::size_t kTextBuffer = 512;

}  // namespace tether
