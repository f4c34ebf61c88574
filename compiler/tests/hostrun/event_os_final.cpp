// The event OS the IDE generates, for the host run: brisbc's list files (in
// TMP) and C file wrapped in the final C file, whose event table and
// dispatchers the host run raises events through; and, on the standard
// output, how the board raises each event of the program's peripherals:
// "<peripheral> <event> <id> <number> <group>" (the number from 0, as the
// jump entries count it), under its name and under each alias of it.
//
//   hostrun_event_os <program folder> <final C file> <brisbc's C file>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/ex_ptr_list.h"
#include "catalog/module.h"
#include "event_os_source.h"
#include "platform/temp_folder.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <program folder> <final C file> <brisbc's C file>\n", argv[0]);
    return 2;
  }
  const studio::EventOsRun run = studio::GenerateEventOsSource(argv[1], argv[2], argv[3]);
  if (run.result != studio::kEventOsWritten) {
    std::fprintf(stderr, "the event-OS generator: %d %s\n", run.result, run.message.c_str());
    return 1;
  }
  catalog::CExPtrList peripherals;
  catalog::LoadListFile(peripherals, catalog::kPeripheralNameList, plat::TempFolder().value_or(""), 0);
  for (const auto& record : peripherals) {
    const auto* p = std::get_if<catalog::PeripheralNameRecord>(&record);
    if (!p) continue;
    catalog::CModule module;
    if (studio::LoadModuleDefinitionFile(argv[1], p->moduleTypeName, module) != 1) continue;
    for (const catalog::ModuleEventRecord& e : module.events) {
      std::string name = e.eventName;
      if (!name.empty() && name[0] == '_') name.erase(0, 1);
      std::vector<std::string> names = {name};
      for (const auto& alias : module.eventAliases)
        if (plat::EqualsNoCase(alias.eventName, name)) names.push_back(alias.alias);
      for (const std::string& n : names)
        std::printf("%s %s %u %u %u\n", p->name.c_str(), n.c_str(), p->id, e.eventNumber, e.eventGroup);
    }
  }
  return 0;
}
