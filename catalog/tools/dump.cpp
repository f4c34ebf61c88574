/*
 * Writes readable listings of a CModule's record tables and of a loaded CExPtrList to a stream.
 * Module tables go through Section, which prints a "[title] count" header and then one line per
 * record through a lambda. List records are variants, and each one goes to the matching
 * RecordPrinter overload through std::visit. ListTypeFromFileName maps a path back to a list type
 * by its last component.
 */
#include "dump.h"

#include <iomanip>
#include <string>

#include "platform/text.h"

namespace modcat {
namespace {

// Texts held as UTF-16 are converted to UTF-8 here before they go to the narrow stream.
std::string Utf8(std::u16string_view text) { return plat::Utf16ToUtf8(text); }

// Shows a text in quotes so that surrounding blanks are visible.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Works with any container that has size() and can be iterated; the count comes first, so an empty
// table still prints its header with 0.
template <class List, class Print>
void Section(std::ostream& out, std::string_view title, const List& list, Print print) {
  out << "[" << title << "] " << list.size() << "\n";
  for (const auto& r : list) print(r);
}

// Shared by every table that holds EntryRecord: the argument definitions and the four I2C and
// serial function tables.
void DumpEntries(std::ostream& out, std::string_view title, const std::vector<catalog::EntryRecord>& list) {
  Section(out, title, list, [&](const catalog::EntryRecord& r) {
    out << "  " << Quoted(r.name) << " = " << Quoted(r.text) << "  module " << Quoted(r.moduleName) << "\n";
  });
}

// Names a list type for the header line; any number outside the listed constants prints as
// "unknown" instead of failing.
const char* RecordName(std::int32_t listType) {
  switch (listType) {
    case catalog::kRunTimeEventList: return "run-time events";
    case catalog::kEventGroupList: return "event groups";
    case catalog::kGlobalDefineList: return "global definitions";
    case catalog::kFunctionNameList: return "function names";
    case catalog::kDebugInfoList: return "debug information";
    case catalog::kRomDataList: return "ROM data";
    case catalog::kPeripheralNameList: return "peripheral declarations";
    case catalog::kKeywordList: return "keywords";
    default: return "unknown";
  }
}

// Holds the stream by reference and has one call operator per record type; std::visit does not
// compile if a variant alternative has no matching overload.
struct RecordPrinter {
  std::ostream& out;
  // moduleId and eventCount are widened with unsigned() so they print as numbers even if they are
  // character types. The mask prints as four hex digits, and the stream then goes back to decimal
  // with blank fill.
  void operator()(const catalog::RunTimeEventRecord& r) const {
    out << "  event function " << Quoted(r.eventFunctionName) << ", module type " << Quoted(r.moduleTypeName)
        << ", instance " << Quoted(r.instanceName) << ", event number " << r.eventNumber << ", group "
        << r.eventGroup << ", module id " << unsigned(r.moduleId) << ", event count " << unsigned(r.eventCount)
        << ", group mask 0x" << std::hex << std::setw(4) << std::setfill('0') << r.groupMask << std::dec
        << std::setfill(' ') << "\n";
  }
  void operator()(const catalog::EventGroupRecord& r) const {
    out << "  module type " << Quoted(r.moduleTypeName) << ", prefix " << Quoted(r.eventFunctionPrefix)
        << ", instance " << Quoted(r.instanceName) << ", first event " << r.firstEventNumber << ", module id "
        << r.moduleId << ", flags";
    // Each flag is printed after a blank, so an empty flag list leaves "flags" at the end of the
    // line.
    for (auto flag : r.eventFlags) out << " " << flag;
    out << "\n";
  }
  void operator()(const catalog::TextRecord& r) const { out << "  " << Quoted(Utf8(r.text)) << "\n"; }
  void operator()(const catalog::DebugInfoRecord& r) const {
    out << "  id " << r.debugId << ", kind " << r.kind << ", command " << Quoted(Utf8(r.command))
        << ", data types " << Quoted(Utf8(r.dataType)) << "\n";
  }
  // Prints the first length bytes of data as two hex digits each, such as "0a 1f". It then
  // restores decimal output and blank fill, so later numbers on the stream are not affected.
  void operator()(const catalog::RomDataRecord& r) const {
    out << "  address " << unsigned(r.address) << ", length " << unsigned(r.length) << ", data" << std::hex;
    for (unsigned i = 0; i < r.length; ++i) out << " " << std::setw(2) << std::setfill('0') << unsigned(r.data[i]);
    out << std::dec << std::setfill(' ') << "\n";
  }
  void operator()(const catalog::PeripheralNameRecord& r) const {
    out << "  name " << Quoted(r.name) << ", module type " << Quoted(r.moduleTypeName) << ", id " << r.id << "\n";
  }
};

}  // namespace

// Prints the header line and then every table in a fixed order; modcat also calls it on a partly
// read module, and it prints whatever the tables hold.
void DumpModule(const catalog::CModule& m, std::ostream& out) {
  out << "archive version " << m.GetARFVersion() << ", event group " << m.eventGroup << ", event total "
      << m.eventTotal << "\n";
  Section(out, "Method", m.methods, [&](const catalog::MethodRecord& r) {
    // The return type is shown both as the text GetTypeString gives for the id and as the id
    // itself in parentheses.
    out << "  " << Quoted(r.head) << " = " << Quoted(r.templateText) << "  returns "
        << Utf8(catalog::CModule::GetTypeString(r.returnTypeId)) << " (" << r.returnTypeId << ")  module "
        << Quoted(r.moduleName) << "\n";
  });
  Section(out, "Event", m.events, [&](const catalog::ModuleEventRecord& r) {
    out << "  " << Quoted(r.eventName) << "  number " << r.eventNumber << ", group " << r.eventGroup
        << "  module " << Quoted(r.moduleName) << "\n";
  });
  DumpEntries(out, "Arg Define", m.argDefines);
  Section(out, "Other Function", m.otherFunctions, [&](const catalog::OtherFunctionRecord& r) {
    out << "  kind " << Quoted(r.kind) << ": " << Quoted(r.name) << " = " << Quoted(r.text) << "\n";
  });
  Section(out, "Return Type", m.returnTypes, [&](const catalog::ReturnTypeRecord& r) {
    out << "  " << Quoted(Utf8(r.name)) << " = " << Quoted(Utf8(r.typeName)) << "\n";
  });
  Section(out, "Param Type", m.paramTypes, [&](const catalog::ParamTypeRecord& r) {
    out << "  " << Quoted(r.name) << " = " << r.value << "  owner " << Quoted(r.owner) << "\n";
  });
  Section(out, "Event alias", m.eventAliases, [&](const catalog::EventAliasRecord& r) {
    out << "  " << Quoted(r.alias) << " = " << Quoted(r.eventName) << "  module " << Quoted(r.moduleName) << "\n";
  });
  Section(out, "Param Check", m.paramChecks, [&](const catalog::ParamCheckRecord& r) {
    out << "  " << Quoted(r.name) << " = " << Quoted(r.checkText) << "  owner " << Quoted(r.owner) << "\n";
  });
  DumpEntries(out, "I2CIN Function", m.i2cInFunctions);
  DumpEntries(out, "I2COUT Function", m.i2cOutFunctions);
  DumpEntries(out, "SERIN Function", m.serInFunctions);
  DumpEntries(out, "SEROUT Function", m.serOutFunctions);
}

// The header gives the list type number, its name and the record count; each record then goes to
// the printer overload chosen by its variant alternative.
void DumpList(const catalog::CExPtrList& list, std::ostream& out) {
  out << "list type " << list.listType << " (" << RecordName(list.listType) << "), " << list.Count()
      << " records\n";
  const RecordPrinter printer{out};
  for (const auto& record : list) std::visit(printer, record);
}

// Takes the text after the last '/' or '\\', or the whole path when there is none. It compares
// that text, ignoring case, with each type's file name from 0 to kKeywordList; the first match
// wins and no match gives -1.
std::int32_t ListTypeFromFileName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (std::int32_t type = 0; type <= catalog::kKeywordList; ++type)
    if (plat::EqualsNoCase(name, catalog::ListFileName(type))) return type;
  return -1;
}

}  // namespace modcat
