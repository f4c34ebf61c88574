// The event OS the IDE generates, for the host run: brisbc's list files (in
// TMP) and C file wrapped in the final C file, whose event table and
// dispatchers the host run raises events through; and, on the standard
// output, how the board raises each event of the program's peripherals:
// "<peripheral> <event> <id> <number> <group>" (the number from 0, as the
// jump entries count it), under its name and under each alias of it. The
// number and group are what the module does, so they come from its
// definition's text (<definitions>/<module>.txt, "[Event]" lines
// "<event>=<number><group>"), not from the catalog the build reads it with.
//
//   hostrun_event_os <program folder> <final C file> <brisbc's C file> <definitions>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/ex_ptr_list.h"
#include "event_os_source.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <program folder> <final C file> <brisbc's C file> <definitions>\n", argv[0]);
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
    const std::string definition = plat::FindFixedName(argv[4], p->moduleTypeName + ".txt").value_or("");
    const auto aliases = plat::ini::ReadSection(definition, "Event alias");
    for (const auto& [key, value] : plat::ini::ReadSection(definition, "Event")) {
      if (plat::EqualsNoCase(key, "EventGroup") || plat::EqualsNoCase(key, "Total") || value.empty()) continue;
      const std::string name = !key.empty() && key[0] == '_' ? key.substr(1) : key;
      std::vector<std::string> names = {name};
      for (const auto& [alias, event] : aliases)
        if (plat::EqualsNoCase(event, name)) names.push_back(alias);
      for (const std::string& n : names)
        std::printf("%s %s %u %c %c\n", p->name.c_str(), n.c_str(), p->id, value.front(), value.back());
    }
  }
  return 0;
}
