// corepack: makes a core archive (Lib/KSM*.cor) from files; each file is
// stored in the zip under its own name.
//   corepack <archive.cor> <file>...
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core_archive_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: corepack <archive.cor> <file>...\n", stderr);
    return 2;
  }
  std::vector<corepack::CoreArchiveEntry> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "corepack: cannot read '%s'\n", path.c_str());
      return 1;
    }
    corepack::CoreArchiveEntry entry;
    entry.name = path.substr(path.find_last_of('/') + 1);
    entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
    entries.push_back(std::move(entry));
  }
  std::string error;
  if (!corepack::WriteCoreArchive(argv[1], entries, error)) {
    std::fprintf(stderr, "corepack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
