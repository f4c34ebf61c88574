// cfgpack: stores a plain chip configuration text as a .CFG file, or turns a
// .CFG file back into its plain text.
//   cfgpack pack <plain text> <file.CFG>
//   cfgpack unpack <file.CFG> <plain text>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binio.h"
#include "toolshared/cfgcontainer.h"

namespace {

int Usage() {
  std::fputs("usage: cfgpack pack <plain text> <file.CFG>\n       cfgpack unpack <file.CFG> <plain text>\n",
             stderr);
  return 2;
}

int Pack(const std::string& plainPath, const std::string& storedPath) {
  std::ifstream in(plainPath, std::ios::binary);
  if (!in.is_open()) {
    std::fprintf(stderr, "cfgpack: cannot read '%s'\n", plainPath.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> plain(std::istreambuf_iterator<char>(in), {});
  if (plain.empty()) {
    std::fprintf(stderr, "cfgpack: '%s' is empty\n", plainPath.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> stored = toolshared::ScrambleCfgText(plain);
  // Replaced whole through the platform's writer, never through another user's link.
  if (!plat::WriteFileAtomic(storedPath, stored)) {
    std::fprintf(stderr, "cfgpack: cannot write '%s': %s\n", storedPath.c_str(), plat::WriteFailureReason().c_str());
    return 1;
  }
  return 0;
}

int Unpack(const std::string& storedPath, const std::string& plainPath) {
  std::string plain;
  const int result = toolshared::DescrambleCfgToText(storedPath, plain);
  if (result != toolshared::kCfgOk) {
    std::fprintf(stderr, "cfgpack: '%s' does not unpack (result %d)\n", storedPath.c_str(), result);
    return 1;
  }
  // Written whole or not at all, so a failed unpack leaves the file of that name as it was.
  if (!plat::WriteFileAtomic(plainPath, plain)) {
    std::fprintf(stderr, "cfgpack: cannot write '%s': %s\n", plainPath.c_str(), plat::WriteFailureReason().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string_view command = argv[1];
  if (command == "pack") return Pack(argv[2], argv[3]);
  if (command == "unpack") return Unpack(argv[2], argv[3]);
  return Usage();
}
