/*
 * Builds the final C file in one pass. The compile's lists are copied out of the catalog under its
 * lock, and list 6's peripherals become an event table: a jump-entry count per id and one entry
 * per peripheral. BuildFinalText then appends fixed text, list contents and the pieces the copiers
 * take from brisbc's file to a FinalText that records line pairs in the process-wide
 * FinalLinePairs. GenerateEventOsSource frees old lists and pairs first and refuses before any
 * text is built when a peripheral fails. It then empties list 2 and writes the file whole.
 */
#include "event_os_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <variant>

#include "catalog/ex_ptr_list.h"
#include "catalog/global_lists.h"
#include "catalog/module.h"
#include "catalog/module_folder.h"
#include "event_os_copiers.h"
#include "platform/binio.h"
#include "platform/build_headers.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/text.h"

namespace studio {
namespace {

using catalog::EventGroupRecord;
using catalog::PeripheralNameRecord;
using catalog::RunTimeEventRecord;
using eventos::FinalText;

constexpr const char* kHyphens = "------------------------------------------------------------------";
constexpr int kMaxEventNumbers = 8;
constexpr int kEventGroups = 8;

// Formats into a 512-byte buffer: longer output is clipped to 511 characters, and an encoding
// error gives the empty string.
std::string Format(const char* format, auto... values) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, values...);
  return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string WithoutLeadingSpaces(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The compile's lists as the generator reads them (copies, taken under the lists' lock).
struct CompileLists {
  std::vector<RunTimeEventRecord> events;      // list 0
  std::vector<EventGroupRecord> groups;        // list 1
  std::vector<std::string> globals;            // list 2
  std::vector<std::string> functions;          // list 3
  std::vector<PeripheralNameRecord> peripherals;  // list 6
};

// Each list is reloaded from its file into the catalog's list and its records are copied out, so
// callers work on copies once the lock is released. Records are sorted by variant type: text
// records of list 2 go to globals, text records of any other loaded list go to functions.
CompileLists LoadCompileLists() {
  std::lock_guard<std::mutex> lock(catalog::GlobalListsMutex());
  // The folder brisbc's catalog saved them in (empty: none could be made; nothing loads).
  const std::string folder = plat::TempFolder().value_or(std::string());
  CompileLists lists;
  for (std::int32_t type : {0, 1, 2, 3, 6}) {
    catalog::CExPtrList& list = *catalog::GlobalList(type);
    catalog::LoadListFile(list, type, folder, 0);  // a missing file leaves the list empty
    for (const auto& record : list) {
      if (const auto* r = std::get_if<RunTimeEventRecord>(&record)) lists.events.push_back(*r);
      if (const auto* r = std::get_if<EventGroupRecord>(&record)) lists.groups.push_back(*r);
      if (const auto* r = std::get_if<PeripheralNameRecord>(&record)) lists.peripherals.push_back(*r);
      if (const auto* r = std::get_if<catalog::TextRecord>(&record)) {
        const std::string text = plat::Utf16ToUtf8(r->text);
        (type == catalog::kGlobalDefineList ? lists.globals : lists.functions).push_back(text);
      }
    }
  }
  return lists;
}

// What each peripheral of list 6 brings to the event table.
struct PeripheralEntry {
  // record points into CompileLists::peripherals and match into CompileLists::groups, so an
  // EventTable is valid only while the CompileLists it was built from lives.
  const PeripheralNameRecord* record = nullptr;
  std::uint16_t eventGroup = 0;  // jump entries of its module type
  // The first group record whose module type and instance name both equal the peripheral's,
  // ignoring case; null when none does.
  const EventGroupRecord* match = nullptr;
};

struct EventTable {
  std::array<std::int32_t, kEventTableSize> count{};
  std::vector<PeripheralEntry> entries;
};

// Every peripheral needs a loadable definition and an id the table holds;
// otherwise the jump table would be wrong, so the run ends here.
EventOsRun BuildEventTable(const std::string& programFolder, const CompileLists& lists, EventTable& table) {
  // Ids already given a count. A later peripheral with the same id still gets its own entry, but
  // the count stays the first module's; unused ids stay 0.
  std::vector<std::uint16_t> entered;
  for (const PeripheralNameRecord& p : lists.peripherals) {
    if (p.id >= kEventTableSize)
      return {kEventOsBadPeripheralId, "Peripheral '" + p.name + "' has the id " + std::to_string(p.id) +
                                           "; ids must be below " + std::to_string(kEventTableSize) + "."};
    catalog::CModule module;
    if (LoadModuleDefinitionFile(programFolder, p.moduleTypeName, module) != 1)
      return {kEventOsDefinitionMissing,
              "The module definition '" + p.moduleTypeName + "' of peripheral '" + p.name + "' cannot be loaded."};
    PeripheralEntry entry{&p, static_cast<std::uint16_t>(module.eventGroup), nullptr};
    if (std::find(entered.begin(), entered.end(), p.id) == entered.end()) {
      entered.push_back(p.id);
      table.count[p.id] = module.eventGroup;
    }
    for (const EventGroupRecord& g : lists.groups)
      if (plat::EqualsNoCase(g.moduleTypeName, p.moduleTypeName) && plat::EqualsNoCase(g.instanceName, p.name)) {
        entry.match = &g;
        break;
      }
    table.entries.push_back(entry);
  }
  return {};
}

// Ids outside the table count as 0 jump entries instead of indexing past the array.
std::int32_t CountOf(const EventTable& table, unsigned id) { return id < kEventTableSize ? table.count[id] : 0; }

void WriteDwTable(const EventTable& table, FinalText& out) {
  unsigned offset = 0;
  for (const PeripheralEntry& e : table.entries) {
    // The id times 8 (three hex digits, wrapped to 16 bits) comes before a two-digit offset, which
    // is the sum of the event groups of the earlier peripherals. Example: ids 2 then 3 with event
    // groups 5 and 4 give DW 01000H, then DW 01805H.
    out.Text(Format("\tDW %03x%02xH\r\n", (e.record->id * 8u) % 65536u, offset));
    offset += e.eventGroup;
  }
}

bool HasEventOf(const CompileLists& lists, const std::string& instance) {
  return std::any_of(lists.events.begin(), lists.events.end(),
                     [&](const RunTimeEventRecord& r) { return plat::EqualsNoCase(r.instanceName, instance); });
}

void WriteGroupJumpEntries(const EventTable& table, const EventGroupRecord& g, FinalText& out) {
  // Entry n jumps to the prefix plus n only when n is at most 8 and its flag is set; otherwise it
  // jumps to 0007H. Example: count 3, flags 1 and 3 set and prefix KEY give jmp KEY1, jmp 0007H,
  // jmp KEY3.
  const std::int32_t count = CountOf(table, g.moduleId);
  for (std::int32_t n = 1; n <= count; ++n) {
    if (n <= kMaxEventNumbers && g.eventFlags[static_cast<std::size_t>(n - 1)])
      out.Text(Format("\tjmp %s%d\r\n", g.eventFunctionPrefix.c_str(), n));
    else
      out.Text("\tjmp 0007H\r\n");
  }
}

void WriteJumpEntries(const CompileLists& lists, const EventTable& table, FinalText& out) {
  for (const PeripheralEntry& e : table.entries) {
    // A module with no event group adds no entries, matching the zero it adds to the DW offsets.
    if (e.eventGroup == 0) continue;
    if (e.match && HasEventOf(lists, e.match->instanceName)) {
      WriteGroupJumpEntries(table, *e.match, out);
    } else {
      // Every peripheral with events owns its entries, used or not, so that
      // the offsets of the DW table stay true.
      for (std::int32_t n = 0; n < CountOf(table, e.record->id); ++n) out.Text("\tjmp 0007H\r\n");
    }
  }
}

// A run-time event record of the group's module for event number n (from 1) and group g.
bool HasEvent(const CompileLists& lists, const EventGroupRecord& g, int n, int group) {
  // Run-time event numbers count from 0, so event number n (from 1) matches a record holding n
  // minus 1.
  return std::any_of(lists.events.begin(), lists.events.end(), [&](const RunTimeEventRecord& r) {
    return r.moduleId == g.moduleId && r.eventNumber + 1 == n && r.eventGroup == group;
  });
}

// Names come by group record, then event number, then group letter A to H. Example: prefix KEY,
// event 2, group 1 gives _KEY_2_B.
std::vector<std::string> EventFunctionNames(const CompileLists& lists) {
  std::vector<std::string> names;
  for (const EventGroupRecord& g : lists.groups)
    for (int n = 1; n <= kMaxEventNumbers; ++n) {
      if (!g.eventFlags[static_cast<std::size_t>(n - 1)]) continue;
      for (int group = 0; group < kEventGroups; ++group)
        if (HasEvent(lists, g, n, group))
          names.push_back(Format("_%s_%d_%c", g.eventFunctionPrefix.c_str(), n, 'A' + group));
    }
  return names;
}

void WriteEventDispatchers(const CompileLists& lists, FinalText& out) {
  for (const EventGroupRecord& g : lists.groups)
    for (int n = 1; n <= kMaxEventNumbers; ++n) {
      if (!g.eventFlags[static_cast<std::size_t>(n - 1)]) continue;
      const char* prefix = g.eventFunctionPrefix.c_str();
      // There is one dispatcher per group record and flagged event number. Each has eight SZ
      // lines, one per bit of [28H], each followed by a CALL of that group's function or by a NOP.
      out.Text(Format("void _event_%s%d()\r\n", prefix, n));
      out.Text("{\r\n#asm\r\n");
      out.Text(Format("%s%d:\r\n", prefix, n));
      for (int group = 0; group < kEventGroups; ++group) {
        out.Text(Format("\tSZ [28H].%d\r\n", group));
        if (HasEvent(lists, g, n, group))
          out.Text(Format("\tCALL %s\r\n\r\n", Format("__%s_%d_%c", prefix, n, 'A' + group).c_str()));
        else
          out.Text("\tNOP\r\n\r\n");
      }
      out.Text("\tjmp 0007H\r\n\r\n");
      out.Text("#endasm\r\n}\r\n\r\n");
    }
}

// The build's headers: the target header, then the Include folder's own.
std::string BuildHeaderIncludes(const std::string& programFolder) {
  std::string text;
  for (const std::string& name : plat::BuildHeaderNames(programFolder)) text += "#include <" + name + ">\r\n";
  return text + "\r\n";
}

bool NeedsNoSemicolon(const std::string& text) {
  // A match anywhere in the text counts, so #end also catches #endif.
  for (const char* word : {"#define", "#undef", "#if", "#elif", "#end", "#include", "#else"})
    if (Holds(text, word)) return true;
  return false;
}

void WriteGlobals(const std::vector<std::string>& globals, std::size_t from, std::size_t to, FinalText& out) {
  for (std::size_t i = from; i < to; ++i) {
    const std::string line = WithoutLeadingSpaces(globals[i]);
    out.Text(line + (NeedsNoSemicolon(line) ? "\r\n" : ";\r\n"));
  }
}

std::string BuildFinalText(const std::string& programFolder, const std::string& compilerCPath,
                           const CompileLists& lists, const EventTable& table) {
  const std::string hyphenLine = std::string("//") + kHyphens + "\r\n";
  const std::string asmHyphenLine = std::string("// ") + kHyphens + "\r\n";
  // The copiers' line pairs are appended to the process-wide list that GenerateEventOsSource
  // cleared before this call.
  FinalText out(FinalLinePairs());
  out.Text(BuildHeaderIncludes(programFolder));
  eventos::CopyEnumBlock(compilerCPath, out);
  // What the program writes after Main must not act inside it: it follows Main's body.
  const std::size_t afterMain = eventos::FirstGlobalAfterMain(lists.globals, compilerCPath);
  // Globals before afterMain are written ahead of _event_os; the rest go after _user_main's
  // closing brace.
  WriteGlobals(lists.globals, 0, afterMain, out);
  out.Text("\r\n");
  for (const std::string& head : lists.functions)
    if (!Holds(head, "void main()")) out.Text(WithoutLeadingSpaces(head) + ";\r\n");
  out.Text("\r\n");

  out.Text("#define _FREQOUT _SOUND\r\n\r\nvoid _event_os()\r\n{\r\n#asm\r\n" + asmHyphenLine + "\tORG 0000H\r\n");
  WriteDwTable(table, out);
  out.Text(asmHyphenLine + "\tORG 0020H\r\n\tJMP __user_main\r\n" + asmHyphenLine + "\tORG 0021H\r\n");
  if (!lists.peripherals.empty()) out.Text("\tADDM A,[06H]\r\n");
  WriteJumpEntries(lists, table, out);
  out.Text("\r\n");
  out.Text("#endasm\r\n}\r\n\r\n");

  // Computed once, so the prototypes and the bodies below list the same functions in the same
  // order.
  const std::vector<std::string> names = EventFunctionNames(lists);
  for (const std::string& name : names) out.Text("void " + name + "();\r\n");
  out.Text("\r\n" + hyphenLine + "// The following \"user_main\" is user's program and event's frame\r\n" + hyphenLine +
           "\r\nvoid _user_main()\r\n{\r\n");
  eventos::CopyMainBody(compilerCPath, out);
  out.Text("\r\n#asm\r\njmp $\r\n#endasm\r\n_PAUSE(1);\r\n\r\n");
  out.Text("}\r\n");
  WriteGlobals(lists.globals, afterMain, lists.globals.size(), out);
  out.Text("\r\n" + hyphenLine + "//  Event Function\r\n" + hyphenLine + "\r\n");
  WriteEventDispatchers(lists, out);
  for (const std::string& name : names) {
    out.Text("void " + name + "()\r\n{\r\n");
    eventos::CopyEventFunctionBody(name, compilerCPath, out);
    out.Text("\r\n\r\n");
  }
  out.Text("\r\n\r\n" + hyphenLine + "//  User define Function\r\n" + hyphenLine + "\r\n");
  // CopyUserFunction carries depth from one head to the next, so the heads must be copied in list
  // order.
  int depth = 0;
  for (const std::string& head : lists.functions)
    if (!Holds(head, "void main()")) eventos::CopyUserFunction(head, compilerCPath, depth, out);
  return out.Bytes();
}

}  // namespace

std::vector<FinalLinePair>& FinalLinePairs() {
  static std::vector<FinalLinePair> pairs;
  return pairs;
}

void FreeRunTimeEventList() {
  catalog::FreeRunTimeEventLists();
  FinalLinePairs().clear();
}

int LoadModuleDefinitionFile(const std::string& programFolder, const std::string& moduleName,
                             catalog::CModule& module) {
  // A module type name is a file name inside Def/, never a path.
  if (moduleName.empty() || moduleName.find_first_of("/\\") != std::string::npos || moduleName == "." ||
      moduleName == "..")
    return kEventOsDefinitionMissing;
  // An unresolved fixed name or an absent file gives the same 2000 as a failed read.
  const auto path = plat::FindFixedName(programFolder, "Def/" + moduleName + ".arf");
  if (!path || !plat::FileExists(*path)) return kEventOsDefinitionMissing;
  return module.ReadDefinitionFileObject(*path) == 1 ? 1 : kEventOsDefinitionMissing;
}

bool IsNumericText(const std::string& text, bool integerOnly) {
  int dots = 0, minuses = 0;
  for (char c : text) {
    if (c == '.') {
      if (integerOnly) return false;
      ++dots;
    } else if (c == '-') {
      ++minuses;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // Example: "-1.5" and "1-2" pass, while "1.2.3" and "--1" fail; with integerOnly, the first dot
  // fails.
  return dots <= 1 && minuses <= 1;
}

EventOsRun GenerateEventOsSource(const std::string& programFolder, const std::string& finalPath,
                                 const std::string& compilerCPath) {
  // Old lists and line pairs are dropped first, so nothing from an earlier run mixes into this
  // one.
  FreeRunTimeEventList();
  const CompileLists lists = LoadCompileLists();
  EventTable table;
  // A refused table ends the run before any text is built, leaving list 2 loaded and no file
  // written.
  if (EventOsRun refused = BuildEventTable(programFolder, lists, table); refused.result != kEventOsWritten)
    return refused;
  const std::string text = BuildFinalText(programFolder, compilerCPath, lists, table);
  {
    // List 2's records are freed as they are written.
    std::lock_guard<std::mutex> lock(catalog::GlobalListsMutex());
    // List 2 is emptied whether or not the write below succeeds.
    catalog::GlobalList(catalog::kGlobalDefineList)->RemoveAll();
  }
  // Whole or not at all, and never through a name another user planted.
  if (!plat::WriteFileAtomic(finalPath, std::string_view(text), plat::Flush::kNone))
    return {kEventOsNotCreated,
            "The final C file '" + finalPath + "' cannot be written: " + plat::WriteFailureReason()};
  return {};
}

}  // namespace studio
