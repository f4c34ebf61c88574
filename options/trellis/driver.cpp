// Trellis: the option library from the command line.
//   Trellis save <body> <file.OPT> [socket]   writes the option file with SaveOption
//   Trellis show <body> [<file.OPT>] [socket] prints the options and their choices
//   Trellis micfig <body> <file.OPT> [socket] opens the option dialog
//   Trellis transom <file.OPT> <source> <target> [<target.OPT>]  converts to another chip
//   Trellis compare <body> <body>             compares two chips' option sets
//   Trellis rebate <file.COD> <file.OPT>      recreates an option file from a code file
// The chip configuration files and the libraries are found beside the driver.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model.h"
#include "optionfile.h"
#include "platform/paths.h"
#include "session.h"

namespace {

int Usage() {
  std::fputs("usage: Trellis save <body> <file.OPT> [socket]\n"
             "       Trellis show <body> [<file.OPT>] [socket]\n"
             "       Trellis micfig <body> <file.OPT> [socket]\n"
             "       Trellis transom <file.OPT> <source> <target> [<target.OPT>]\n"
             "       Trellis compare <body> <body>\n"
             "       Trellis rebate <file.COD> <file.OPT>\n",
             stderr);
  return 2;
}

bool ParseSocket(const char* text, int& socket) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (!*text || *end || v < 0 || v > 15) return false;
  socket = static_cast<int>(v);
  return true;
}

// The file's identity, to tell whether it was written anew.
struct Identity {
  bool exists = false;
  ino_t inode = 0;
  timespec modified{};
};

Identity IdentityOf(const char* path) {
  struct stat info {};
  if (::stat(path, &info) != 0) return {};
  return {true, info.st_ino, info.st_mtim};
}

// A library beside the driver and one of its exports; the library stays loaded.
void* Export(const char* library, const char* name) {
  const std::string path = plat::ProgramFolder() + library;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "Trellis: cannot load %s: %s\n", path.c_str(), ::dlerror());
    return nullptr;
  }
  void* function = ::dlsym(handle, name);
  if (!function) std::fprintf(stderr, "Trellis: %s has no %s\n", path.c_str(), name);
  return function;
}

// Whether `path` was written since `before` was taken; says so when not.
bool WrittenSince(const char* path, const Identity& before) {
  const Identity after = IdentityOf(path);
  const bool written = after.exists && (!before.exists || after.inode != before.inode ||
                                        after.modified.tv_sec != before.modified.tv_sec ||
                                        after.modified.tv_nsec != before.modified.tv_nsec);
  if (!written) std::fprintf(stderr, "Trellis: %s was not written\n", path);
  return written;
}

int Save(const char* body, const char* path, int socket) {
  using SaveOptionFn = void (*)(const char*, const char*, int);
  auto save = reinterpret_cast<SaveOptionFn>(Export("libTrellisUI.so", "SaveOption"));
  if (!save) return 1;
  const Identity before = IdentityOf(path);
  save(body, path, socket);
  return WrittenSince(path, before) ? 0 : 1;
}

const char* KindName(int kind) {
  switch (kind) {
    case options::kNonIoItem: return "non_io_item";
    case options::kIoItem: return "io_item";
    case options::kIo2Item: return "io2_item";
    case options::kInternalItem: return "internal_item";
    case options::kNonDisplay: return "non_display";
    case options::kTypeInMode: return "TYPEIN_MODE";
    case options::kNonTypeInMode: return "NON_TYPEIN_MODE";
    case options::kMultipleMode: return "MULTIPLE_MODE";
    default: return "?";
  }
}

int Show(const char* body, const char* path, int socket) {
  options::OptionModel model;
  if (!options::PrepareModel(model, plat::ProgramFolder(), body, path ? path : "", socket)) return 1;
  std::printf("chip %s  CFG %d.%d  OPN %d.%d  program %XH+%XH  options at %XH, %u bytes\n", model.chipName.c_str(),
              model.cfgMajor, model.cfgMinor, model.opnMajor, model.opnMinor, model.programOffset, model.programSize,
              model.optionOffset, model.optionSize);
  for (const auto& option : model.bodyOptions) {
    std::printf("%-16s %-13s offset %u mask %04XH  %s\n", option.name.c_str(), KindName(option.kind), option.offset,
                option.mask, option.description.c_str());
    const auto* chosen = options::SelectedSelection(option);
    for (const auto& s : option.selections)
      std::printf("   %c %04XH %s%s\n", &s == chosen ? '*' : ' ', s.value, s.description.c_str(),
                  s.enabled ? "" : " (not enabled)");
  }
  for (const auto& item : model.miscItems) {
    const std::string line = options::OptionTextLine(model, item);
    std::printf("%-16s %-13s %s\n", item.name.c_str(), KindName(item.mode), line.c_str());
  }
  std::printf("clock mode %u, crystal %u, divisor %u\n", model.clockMode, model.crystalSelect, model.clockDivisor);
  std::printf("option bytes:");
  for (std::size_t i = 0; i < model.optionSize; ++i) std::printf(" %02X", model.optionBytes[i]);
  std::printf("\n");
  return 0;
}

}  // namespace

// Prints an export's result and gives the exit status for it.
int Result(const char* what, int result, bool success) {
  std::printf("%s: %d\n", what, result);
  return success ? 0 : 1;
}

int MicFig(const char* body, const char* path, int socket) {
  using MicFigFn = int (*)(void*, const char*, const char*, int);
  auto micfig = reinterpret_cast<MicFigFn>(Export("libTrellisUI.so", "MicFig"));
  if (!micfig) return 1;
  const Identity before = IdentityOf(path);
  const int result = micfig(nullptr, body, path, socket);
  // OK ends with 1 whether or not its write succeeded: only the file tells.
  return Result("MicFig", result, result == 2 || (result == 1 && WrittenSince(path, before)));
}

int Transom(int argc, char** argv) {
  if (argc == 5) {
    using TransomFn = int (*)(const char*, const char*, const char*);
    auto transom = reinterpret_cast<TransomFn>(Export("libTransom.so", "Transom"));
    if (!transom) return 1;
    const int result = transom(argv[2], argv[3], argv[4]);
    return Result("Transom", result, result >= 0);
  }
  using SaveAsFn = int (*)(const char*, const char*, const char*, const char*);
  auto saveAs = reinterpret_cast<SaveAsFn>(Export("libTransom.so", "TransomSaveAs"));
  if (!saveAs) return 1;
  const int result = saveAs(argv[2], argv[5], argv[3], argv[4]);
  return Result("TransomSaveAs", result, result >= 0);
}

int Compare(const char* first, const char* second) {
  using CompareFn = int (*)(const char*, const char*);
  auto compare = reinterpret_cast<CompareFn>(Export("libTransom.so", "CompareMCUOptionSelection"));
  if (!compare) return 1;
  const int result = compare(first, second);
  return Result("CompareMCUOptionSelection", result, result >= 0);
}

int Rebate(const char* cod, const char* opt) {
  using RebateFn = int (*)(const char*, const char*);
  auto rebate = reinterpret_cast<RebateFn>(Export("libRebate32.so", "Rebate32"));
  if (!rebate) return 1;
  const int result = rebate(cod, opt);
  return Result("Rebate32", result, result == 1);
}

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  int socket = 0;
  if (command == "save" && (argc == 4 || argc == 5)) {
    if (argc == 5 && !ParseSocket(argv[4], socket)) return Usage();
    return Save(argv[2], argv[3], socket);
  }
  if (command == "show" && argc >= 3 && argc <= 5) {
    if (argc == 5 && !ParseSocket(argv[4], socket)) return Usage();
    return Show(argv[2], argc >= 4 ? argv[3] : nullptr, socket);
  }
  if (command == "micfig" && (argc == 4 || argc == 5)) {
    if (argc == 5 && !ParseSocket(argv[4], socket)) return Usage();
    return MicFig(argv[2], argv[3], socket);
  }
  if (command == "transom" && (argc == 5 || argc == 6)) return Transom(argc, argv);
  if (command == "compare" && argc == 4) return Compare(argv[2], argv[3]);
  if (command == "rebate" && argc == 4) return Rebate(argv[2], argv[3]);
  return Usage();
}
