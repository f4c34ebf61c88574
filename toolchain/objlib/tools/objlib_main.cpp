// objlib: object libraries from the command line, for build steps.
//   objlib LIBRARY OBJECT...   makes LIBRARY anew from the objects, in order
//   objlib --list LIBRARY      prints each module with its sizes and publics
// The manager's messages go to standard error; the exit code is 1 after any.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "objlib/library_manager.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::fprintf(stderr, "usage: objlib LIBRARY OBJECT...\n       objlib --list LIBRARY\n");
  return 2;
}

int List(objlib::LibraryManager& manager, const std::string& library) {
  if (manager.ReadDirectory(library) != objlib::DirectoryResult::kLoaded) {
    std::fprintf(stderr, "objlib: cannot read %s\n", library.c_str());
    return 1;
  }
  for (const objlib::ModuleEntry& m : manager.Directory().modules) {
    std::printf("%s ROM %u-%u words RAM %u-%u bytes\n", m.name.c_str(), m.minRom, m.maxRom, m.minRam, m.maxRam);
    for (const std::string& name : m.publics) std::printf("  %s\n", name.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool failed = false;
  objlib::LibraryManager manager([&failed](const std::string& text) {
    failed = true;
    std::fprintf(stderr, "objlib: %s\n", text.c_str());
  });
  if (argc == 3 && std::string(argv[1]) == "--list") return List(manager, argv[2]);
  if (argc < 3 || argv[1][0] == '-') return Usage();

  // Each write replaces the library whole through the platform's writer, so
  // several libraries can be made at once beside each other, and a link of
  // another user at the library's name is refused, never followed.
  const std::string library = argv[1];
  std::error_code ec;
  fs::remove(library, ec);
  if (!manager.Create(library)) return 1;
  for (int i = 2; i < argc && !failed; ++i) {
    const std::string object = argv[i];
    manager.Add(library, object, fs::path(object).filename().string());
  }
  if (failed) {
    fs::remove(library, ec);  // a half-made library must not look finished to the next step
    return 1;
  }
  return 0;
}
