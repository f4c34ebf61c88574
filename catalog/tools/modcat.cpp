// modcat: builds module archives from definition texts and shows archives and
// list files in readable form.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "catalog/ex_ptr_list.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "drive.h"
#include "dump.h"
#include "platform/paths.h"

namespace {

// Prints every command's syntax and returns exit status 2, the status the commands also use for
// missing arguments.
int Usage() {
  std::cerr << "usage: modcat build <definition.txt> [<archive.arf>]\n"
               "       modcat dump <archive.arf>\n"
               "       modcat list <list file> [<list type 0-7>]\n"
               "       modcat call <module or -> <call text> [<target or ->] [<module id>] [<types>]\n"
               "       modcat event <module> <instance> <event> <module id>\n"
               "       modcat var <system variable>\n"
               "       modcat argdef <module> <call text>\n"
               "       modcat debug-create <folder> <id> <kind> <command text> <data types>\n"
               "       modcat debug-load <path in the folder of debug.tmp> <id>...\n"
               "The call, event, var, argdef and debug commands use libmodcatalog.so and its Def folder.\n";
  return 2;
}

// Reports the path, a description and the numeric code on stderr, and gives exit status 1.
int Fail(const std::string& path, std::uint32_t code, const char* what) {
  std::cerr << "modcat: " << path << ": " << what << " (" << code << ")\n";
  return 1;
}

// Any code other than the three named ones is described as an entry that does not fit its record.
const char* DefinitionError(std::uint32_t code) {
  switch (code) {
    case catalog::kNoDefinitionPath: return "no definition path";
    case catalog::kNoPeripheralName: return "no [Peripheral] Name, or a name longer than 127 characters";
    case catalog::kDefinitionOpenFailed: return "cannot open the definition";
    default: return "an entry does not fit its record";
  }
}

// The existence check comes first, so a missing definition gets "no such file" with
// kDefinitionOpenFailed rather than the reader's code. With no archive path
// WriteDefinitionFileObject is called with an empty argument, and a write failure is reported
// against module.archivePath.
int Build(const std::string& definition, const std::string& archive) {
  if (!plat::FileExists(definition)) return Fail(definition, catalog::kDefinitionOpenFailed, "no such file");
  catalog::CModule module;
  if (const auto code = module.ReadDefinitionFile(definition); code != catalog::kResultOk)
    return Fail(definition, code, DefinitionError(code));
  const auto code = archive.empty() ? module.WriteDefinitionFileObject({}) : module.WriteArchive(archive);
  if (code != catalog::kResultOk) return Fail(module.archivePath, code, "cannot write the archive");
  return 0;
}

// The module is dumped even when reading fails, so the listing shows the records read before the
// failure, and the error follows it.
int Dump(const std::string& archive) {
  catalog::CModule module;
  const auto code = module.ReadDefinitionFileObject(archive);
  if (code != catalog::kResultOk) {
    modcat::DumpModule(module, std::cout);  // what was read before the damage
    return Fail(archive, code, "cannot read the archive, or it ends early");
  }
  modcat::DumpModule(module, std::cout);
  return 0;
}

// Without a type argument the type comes from the file name. Anything outside 0 to kKeywordList,
// including -1 for an unknown name, asks for the type and exits with 2; atoi of non-numeric text
// gives 0.
int List(const std::string& path, const std::string& typeText) {
  const std::int32_t type = typeText.empty() ? modcat::ListTypeFromFileName(path) : std::atoi(typeText.c_str());
  if (type < 0 || type > catalog::kKeywordList) {
    std::cerr << "modcat: " << path << ": give the list type (0-7)\n";
    return 2;
  }
  catalog::CExPtrList list;
  list.path = path;
  const int ok = catalog::LoadListFile(list, type, {}, 1);
  // "No such file" is reported only when the load failed, nothing was read and the file is absent.
  // In every other case the records read are dumped, followed by a short-file error if the load
  // failed.
  if (!ok && list.IsEmpty() && !plat::FileExists(path)) return Fail(path, catalog::kListFileMissing, "no such file");
  modcat::DumpList(list, std::cout);
  if (!ok) return Fail(path, 0, "the file ends before its records do");
  return 0;
}

}  // namespace

// Fewer than three argv entries show the usage, so args[0] always exists below and extra is the
// second argument or empty. An unknown command word also shows the usage.
int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  const std::string extra = args.size() > 1 ? args[1] : "";
  if (command == "build") return Build(args[0], extra);
  if (command == "dump") return Dump(args[0]);
  if (command == "list") return List(args[0], extra);
  if (command == "call") return modcat::CallCommand(args);
  if (command == "event") return modcat::EventCommand(args);
  if (command == "var") return modcat::VariableCommand(args);
  if (command == "argdef") return modcat::ArgDefineCommand(args);
  if (command == "debug-create") return modcat::DebugCreateCommand(args);
  if (command == "debug-load") return modcat::DebugLoadCommand(args);
  return Usage();
}
