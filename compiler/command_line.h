// The command text of brisbc: "/HIDE=", "/BAS=", "/C=", "/MAP=", "/FLOAT=" in any case.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace brisbc {

struct CommandLine {
  std::uint32_t window = 0;
  std::string sourcePath;
  std::string cPath;
  std::string mapPath;
  int floatSize = 4;
};

CommandLine ParseCommandLine(std::string_view text);

// The source path with the extension of its file name replaced by `extension`
// (".C", ".map"), or with it appended when the file name has none.
std::string DefaultOutputName(const std::string& sourcePath, const std::string& extension);

}  // namespace brisbc
