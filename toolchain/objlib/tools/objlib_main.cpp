// objlib: object libraries from the command line, for build steps.
//   objlib LIBRARY OBJECT...   makes LIBRARY anew from the objects, in order
//   objlib --list LIBRARY      prints each module with its sizes and publics
// The manager's messages go to standard error; the exit code is 1 after any.
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "objlib/library_manager.h"
#include "platform/binio.h"
#include "platform/scratch_files.h"
#include "platform/temp_folder.h"
#include "toolshared/objectmodule.h"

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

  // The library is made in this user's temporary folder and replaces the file
  // of its name whole, through the platform's writer, only once complete: a
  // failed make (a bad object, a full disk) leaves the earlier library as it
  // was, and a link of another user at the name is refused, never followed.
  const std::string library = argv[1];
  std::string why;
  const std::optional<std::string> folder = plat::TempFolder(&why);
  const std::optional<std::string> draft = folder ? plat::CreateScratchFile(*folder, "objlib") : std::nullopt;
  if (!draft) {
    if (folder) why = *folder + ": " + std::strerror(errno);
    std::fprintf(stderr, "objlib: cannot make %s: %s\n", library.c_str(), why.c_str());
    return 1;
  }
  manager.ShowLibraryAs(*draft, library);
  bool made = manager.Create(*draft);
  for (int i = 2; made && i < argc && !failed; ++i) {
    const std::string object = argv[i];
    manager.Add(*draft, object, fs::path(object).filename().string());
  }
  std::vector<std::uint8_t> bytes;
  made = made && !failed && plat::ReadFile(*draft, bytes, toolshared::kMostObjectFileBytes);
  plat::RemoveScratchFile(*draft);
  if (!made) return 1;
  if (!plat::WriteFileAtomic(library, bytes)) {
    std::fprintf(stderr, "objlib: cannot write %s: %s\n", library.c_str(), plat::WriteFailureReason().c_str());
    return 1;
  }
  return 0;
}
