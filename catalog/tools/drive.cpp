/*
 * Implements the modcat commands that call the catalog's exported functions with command-line
 * arguments and print what comes back. Each command checks its argument count and exits with 2 and
 * a usage line when too few are given. It passes fixed 4096-byte output buffers, prints them, and
 * turns the export's code into an exit status through Result. The event and debug-create commands
 * set up the global lists with InitialGlobalList first. The event, debug-create and debug-load
 * commands end with FreeRunTimeEventList, after their lists have been saved or printed.
 */
#include "drive.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "catalog/ex_ptr_list.h"
#include "catalog/modcatalog.h"
#include "dump.h"
#include "platform/temp_folder.h"
#include "platform/text.h"

namespace modcat {
namespace {

// Prints the export's code and maps it to an exit status: 1 means success and gives 0, any other
// code gives 1.
int Result(std::int32_t code) {
  std::cout << "result " << code << "\n";
  return code == 1 ? 0 : 1;
}

// "0,3,0x65" -> the compiler's list of 15 argument types, 255 for the rest.
std::vector<std::int32_t> ParseTypes(const std::string& text) {
  std::vector<std::int32_t> types;
  std::size_t at = 0;
  // Stops after 15 values. strtol with base 0 reads decimal, 0x hex and leading-0 octal, and an
  // empty middle field reads as 0. Example: "0,3,0x65" gives 0, 3, 101, then twelve 255s; an empty
  // text gives fifteen 255s.
  while (at < text.size() && types.size() < 15) {
    const auto comma = text.find(',', at);
    // On the last field comma is npos, so the length passed to substr is huge and substr clips it
    // to the rest of the text.
    types.push_back(static_cast<std::int32_t>(std::strtol(text.substr(at, comma - at).c_str(), nullptr, 0)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  types.resize(15, 255);
  return types;
}

// Loads the file at path as a list of the given type into a fresh list and prints whatever was
// read.
void DumpListFile(const std::string& path, std::int32_t type) {
  catalog::CExPtrList list;
  list.path = path;
  catalog::LoadListFile(list, type, {}, 1);
  DumpList(list, std::cout);
}

}  // namespace

// call <module or -> <call text> [target] [module id] [types]
int CallCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::cerr << "usage: modcat call <module or -> <call text> [<target or ->] [<module id>] [<types, e.g. 0,3,0x44>]\n";
    return 2;
  }
  // "-" for the module, or a missing or "-" target, is passed as an empty string; a missing module
  // id is passed as -1.
  const std::string module = args[0] == "-" ? "" : args[0];
  const std::string target = args.size() > 2 && args[2] != "-" ? args[2] : "";
  const std::int32_t id = args.size() > 3 ? std::atoi(args[3].c_str()) : -1;
  const std::vector<std::int32_t> types = ParseTypes(args.size() > 4 ? args[4] : "");
  // The output buffer starts empty and returnType starts at -1; these are the values printed if
  // the export does not write them.
  char out[4096] = "";
  std::int32_t returnType = -1;
  const std::int32_t code =
      GetMethodFunctionEx2(module.c_str(), args[1].c_str(), target.c_str(), types.data(), id, out, &returnType, nullptr);
  std::cout << "C text: " << out << "\nreturn type: " << returnType << "\n";
  return Result(code);
}

// event <module> <instance> <event> <module id>
int EventCommand(const std::vector<std::string>& args) {
  if (args.size() < 4) {
    std::cerr << "usage: modcat event <module> <instance> <event> <module id>\n";
    return 2;
  }
  // The lists of a compile go to a run folder of its own, so that trying the
  // catalog leaves nothing behind in the program folder or the user's TMP,
  // also when it is killed: the next run sweeps the folder.
  const plat::ScopedTempFolder tmp;
  // When the run folder cannot be made, the command stops with its error before any list is set
  // up.
  if (!tmp.Ready()) {
    std::cerr << "modcat: " << tmp.Error() << "\n";
    return 1;
  }
  InitialGlobalList();
  char function[4096] = "";
  const std::int32_t code =
      GetEventFunction(args[0].c_str(), args[1].c_str(), args[2].c_str(), std::atoi(args[3].c_str()), function);
  std::cout << "C function: " << function << "\n";
  // The lists are saved, and then ListObject1.tmp and ListObject2.tmp are read back from the run
  // folder as run-time events and event groups. The lists are freed only after both dumps.
  SaveRunTimeList();
  DumpListFile(tmp.Path() + "ListObject1.tmp", catalog::kRunTimeEventList);
  DumpListFile(tmp.Path() + "ListObject2.tmp", catalog::kEventGroupList);
  FreeRunTimeEventList();
  return Result(code);
}

// var <name>
int VariableCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << "usage: modcat var <system variable>\n";
    return 2;
  }
  char type[4096] = "";
  const std::int32_t code = GetVariableDefine(args[0].c_str(), type);
  std::cout << "type: " << type << "\n";
  return Result(code);
}

// argdef <module> <call text>
int ArgDefineCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::cerr << "usage: modcat argdef <module> <call text>\n";
    return 2;
  }
  char definition[4096] = "";
  const std::int32_t code = GetArgDefine(args[0].c_str(), args[1].c_str(), definition);
  std::cout << "definition: " << definition << "\n";
  return Result(code);
}

// debug-create <folder> <id> <kind> <command text> <data types>
int DebugCreateCommand(const std::vector<std::string>& args) {
  if (args.size() < 5) {
    std::cerr << "usage: modcat debug-create <folder> <id> <kind> <command text> <data types>\n";
    return 2;
  }
  // TMP is set to the given folder before InitialGlobalList, which is why a failed save is
  // reported as Debug.tmp in that folder.
  setenv("TMP", args[0].c_str(), 1);
  InitialGlobalList();
  const std::u16string command = plat::Utf8ToUtf16(args[3]);
  const std::u16string types = plat::Utf8ToUtf16(args[4]);
  // The id is cut to 16 bits by the cast, so 65537 becomes 1.
  const std::int32_t code = CreateDebugInfo(static_cast<std::uint16_t>(std::atoi(args[1].c_str())),
                                            std::atoi(args[2].c_str()), command.c_str(), types.c_str());
  SaveList(catalog::kDebugInfoList);
  // A nonzero errno right after SaveList is taken as a failed write of Debug.tmp and reported with
  // the system's message.
  if (errno != 0) {
    std::cerr << "modcat: " << args[0] << ": cannot write Debug.tmp: " << std::strerror(errno) << "\n";
    return 1;
  }
  FreeRunTimeEventList();
  return Result(code);
}

// debug-load <path> <id>...
int DebugLoadCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << "usage: modcat debug-load <path in the folder of debug.tmp> <id>...\n";
    return 2;
  }
  const std::u16string path = plat::Utf8ToUtf16(args[0]);
  // The path is converted to UTF-16 for LoadDebugInfoEx, and the loaded list is printed only when
  // GetDebugInfoList returns one.
  const std::int32_t code = LoadDebugInfoEx(0, path.c_str());
  if (const catalog::CExPtrList* list = GetDebugInfoList()) DumpList(*list, std::cout);
  // Each further argument is read as an id, and its kind, command text and data-type text are
  // printed in UTF-8.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto id = static_cast<std::uint16_t>(std::atoi(args[i].c_str()));
    std::int32_t kind = 0;
    const char16_t* command = GetDebugCommand(id, &kind);
    std::cout << "id " << id << ": kind " << kind << ", command \"" << plat::Utf16ToUtf8(command)
              << "\", data types \"" << plat::Utf16ToUtf8(GetDebugDataType(id)) << "\"\n";
  }
  FreeRunTimeEventList();
  return Result(code);
}

}  // namespace modcat
