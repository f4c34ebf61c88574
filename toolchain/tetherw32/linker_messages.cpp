/*
 * Formats and reports the linker's numbered messages from a fixed table of printf-style texts.
 * FormatMessage fills a text from a list of string or integer arguments. Fatal and Warning pick a
 * text by number, put the number first among the arguments and replace file paths with the names
 * registered through ShowFileAs. Unresolved and SymbolTypeMismatch map only their file arguments.
 * Warnings and errors are printed and kept in lists with counters, while Fatal prints all but its
 * last line and keeps that line in fatalLine_.
 */
#include "linker_messages.h"

#include <cstdio>
#include <map>

#include "platform/text.h"
#include "platform/toolreport.h"
#include "toolshared/report.h"

namespace tether {
namespace {

// A message's main line and an optional detail line; the detail is formatted once for each
// argument set that Fatal receives in its details.
struct MessageText {
  const char* text;
  const char* detail;  // nullptr: none
};

// Detail texts are indented to sit under the main line and carry no message number, so the first
// argument of each detail set fills their first %s.
constexpr const char* kFileDetail = "               File '%s' and file '%s'\n";
constexpr const char* kPublicDetail = "               Public symbol '%s' in the file %s\n";
constexpr const char* kExternalDetail = "               External symbol '%s' in the file %s\n";
// Used when a number has no entry; its %d receives 4001 from Fatal or 4003 from Warning, not the
// number asked for.
constexpr const char* kInternalText = "TETHER Internal Error (%d) : error message is not defined !!\n";

// Built once, on the first call, as a function-local static. The numbers have gaps (1005, 1030,
// 1035, 1050, 1063 among them), and Find reports those as absent.
const std::map<int, MessageText>& Table() {
  static const std::map<int, MessageText> table = {
      {1001, {"Error(L%d) : No object files specified\n", nullptr}},
      {1002, {"Error(L%d) : Unable to find the object file '%s' during pass1\n", nullptr}},
      {1003, {"Error(L%d) : Out of memory\n", nullptr}},
      {1004, {"Error(L%d) : Illegal section address '%s'\n", nullptr}},
      {1006, {"Error(L%d) : Batch file '%s'  is not found\n", nullptr}},
      {1007, {"Error(L%d) : Illegal file name '%s'\n", nullptr}},
      {1008, {"Error(L%d) : Command line syntax error\n", nullptr}},
      {1009, {"Error(L%d) : Illegal object file '%s', RecType=%x\n", nullptr}},
      {1010, {"Error(L%d) : Unable to close object file '%s'\n", nullptr}},
      {1011, {"Error(L%d) : %s : Record '%x'H checksum error\n", nullptr}},
      {1012, {"Error(L%d) : MCU information mismatch\n", kFileDetail}},
      {1013, {"Error(L%d) : Library file '%s' does not exist\n", nullptr}},
      {1014, {"Error(L%d) : Unable to close the library file '%s'\n", nullptr}},
      {1015, {"Error(L%d) : Unabel to find Library file '%s' \n", nullptr}},
      {1016, {"Error(L%d) : Unable to find the Object file '%s' during pass2\n", nullptr}},
      {1017, {"Error(L%d) : %s : Unable to  write the checksum for record '%x'H\n", nullptr}},
      {1018, {"Error(L%d) : %s : Unable to  write data for record '%u'H\n", nullptr}},
      {1019, {"Error(L%d) : Unable to open the debug file '%s'\n", nullptr}},
      {1020, {"Error(L%d) : Unable to open the task file '%s'\n", nullptr}},
      {1021, {"Error(L%d) : Unable to open the map file '%s'\n", nullptr}},
      {1022, {"Error(L%d) : Unable to create the debug file '%s'\n", nullptr}},
      {1023, {"Error(L%d) : Unable to create the task file '%s'\n", nullptr}},
      {1024, {"Error(L%d) : Unable to create the map file '%s'\n", nullptr}},
      {1025, {"Error(L%d) : Program code is too large\n", nullptr}},
      {1026, {"Error(L%d) : Program data is too large\n", nullptr}},
      {1027, {"Error(L%d) : Syntax error in batch file '%s'\n", nullptr}},
      {1028, {"Error(L%d) : Unable to close the batch file '%s'\n", nullptr}},
      {1031, {"Error(L%d) : Public symbols are duplicated\n", kPublicDetail}},
      {1032, {"Error(L%d) : Internal error for the File Record\n", nullptr}},
      {1033, {"Error(L%d) : Internal error when obtaining the global index (%s)\n", nullptr}},
      {1034, {"Error(L%d) : Illegal class type for section '%s' in the file '%s'\n", nullptr}},
      {1036, {"Error(L%d) : The absolute address for the section (%s) is illegal\n",
              "               Bank number %d, Section start addr %x, length %x\n"}},
      {1037, {"Error(L%d) : Two sections are overlapped\n", "               Section '%s' in the file '%s'\n"}},
      {1038, {"Error(L%d) : %s (bank %s) memory allocation fails for section '%s' (size 0%XH) in the file '%s'\n",
              nullptr}},
      {1039, {"Error(L%d) : Internal error, failed to get SECDEF\n", nullptr}},
      {1040, {"Error(L%d) : Illegal ROM Bank number (%d)\n", nullptr}},
      {1041, {"Error(L%d) : A section in ROM bank %d is not defined\n", nullptr}},
      {1042, {"Error(L%d) : Unable to move the write pointer for task file\n", nullptr}},
      {1043, {"Error(L%d) : Illegal Fixupp record in the file %s\n", nullptr}},
      {1044, {"Error(L%d) : Illegal LIBHED record in the file %s\n", nullptr}},
      {1045, {"Error(L%d) : Illegal LIBNAM record in the file %s\n", nullptr}},
      {1046, {"Error(L%d) : Illegal LIBDIC record in the file %s\n", nullptr}},
      {1047, {"Error(L%d) : Caller(%d) is not a local section\n", nullptr}},
      {1048, {"Error(L%d) : Procedure (%s) is redefined\n", nullptr}},
      {1049, {"Error(L%d) : Illegal extern index (%d)\n", nullptr}},
      {1051, {"Error(L%d) : No corresponding section for extern index\n", nullptr}},
      {1052, {"Error(L%d) : Unable to get the global block ID for (%d)\n", nullptr}},
      {1053, {"Error(L%d) : MCU RAM information mismatch\n", kFileDetail}},
      {1054, {"Error(L%d) : Illegal RAM Bank number (%d)\n", nullptr}},
      {1055, {"Error(L%d) : A section in RAM bank %d is not defined\n", nullptr}},
      {1056, {"Error(L%d) : Both banks %d and %d contains the section %s\n", nullptr}},
      {1057, {"Error(L%d) : Total length of combined sections (%s) exceeds the bank size\n", nullptr}},
      {1058, {"Error(L%d) : The specified section address (%x) conflicts with the absolute section (%s)\n", nullptr}},
      {1059, {"Error(L%d) : The bank number of the specified section address (%x) conflicts with the section (%s)\n",
              nullptr}},
      {1060, {"Error(L%d) : Error Fixmth data is referred to by Bank Fixupp\n", nullptr}},
      {1061, {"Error(L%d) : Recursive situation occurred in procedure %s\n", nullptr}},
      {1062, {"Error[L%d] : Constant variable '%s' is defined in both files '%s' and '%s'\n", nullptr}},
      {1064, {"Error(L%d) : The leading section (%s) is defined in both files '%s' and '%s'\n", nullptr}},
      {2001, {"Error(L%d) : Unresolved external symbol '%s' in file '%s'\n", nullptr}},
      {2002, {"Error(L%d) : Symbol type mismatch\n", nullptr}},
      {3001, {"Warning(L%d) : Specified section '%s' does not exist\n", nullptr}},
      {3002, {"Warning(L%d) : Specified address '%X' for the code section '%s' is illegal\n", nullptr}},
      {3003, {"Warning(L%d) : Specified address '%X' for the data section '%s' is illegal\n", nullptr}},
  };
  return table;
}

// Points into the static table, so the result stays valid for the rest of the run; nullptr for a
// number with no entry.
const MessageText* Find(int number) {
  auto it = Table().find(number);
  return it == Table().end() ? nullptr : &it->second;
}

void Print(const std::string& line) { toolshared::ReportToolText(line); }

}  // namespace

const char* const kLinkingText = "Linking...\n";
const char* const kBannerText = "\nVarnek (R) Cross Linker Version 8.1\n";
const char* const kBannerSecondLine = "Object module linker for Varnek microcontrollers\n";
const char* const kUsageLines[] = {
    "Usage: \n\n",
    "TETHER  \n",
    "TETHER [/option] objectfile [,taskfile [,mapfile [,dbgfile [,libraryfiles]]] [;]\n",
    "TETHER [/option] @batchfile\n\n",
    "Valid options are: \n",
    "  /MAP \n",
    "  /ADDR:section_name=address[,section_name:address]...\n",
    "  /HELP\n",
    "  /?   \n",
    "  /NOLOGO\n",
};
const std::size_t kUsageLineCount = sizeof kUsageLines / sizeof kUsageLines[0];

// Walks the format once, taking arguments in order: each conversion other than %% uses up the next
// argument, even one that is missing or of the wrong kind. A %s given a number adds nothing, a
// numeric conversion given a string or nothing prints 0, and an unknown letter consumes an
// argument and prints nothing. Example: "Error(L%d) : Illegal file name '%s'\n" with {1007,
// "a.obj"} gives "Error(L1007) : Illegal file name 'a.obj'\n".
std::string FormatMessage(const std::string& format, const std::vector<MessageArg>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A '%' as the last character has no conversion letter and is copied as it is.
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    char conversion = format[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    const MessageArg* arg = next < args.size() ? &args[next] : nullptr;
    ++next;
    if (conversion == 's') {
      if (arg && std::holds_alternative<std::string>(*arg)) out += std::get<std::string>(*arg);
      continue;
    }
    long long value = arg && std::holds_alternative<long long>(*arg) ? std::get<long long>(*arg) : 0;
    char buf[32];
    switch (conversion) {
      case 'd': std::snprintf(buf, sizeof buf, "%lld", value); break;
      // %u, %x and %X print the value cut to unsigned, so a negative value shows in its wrapped
      // form; %d keeps the full long long.
      case 'u': std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value)); break;
      case 'x': std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(value)); break;
      case 'X': std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value)); break;
      default: buf[0] = '\0'; break;
    }
    out += buf;
  }
  return out;
}

// Always returns false, so callers can end with return messages_.Fatal(...); the count rises even
// for an unknown number.
bool LinkerMessages::Fatal(int number, std::vector<MessageArg> args,
                           const std::vector<std::vector<MessageArg>>& details, const std::string& reason) {
  ++fatalErrors_;
  // Only 1001 to 1064 are fatal numbers. Gaps in that range, 2001, 2002 and the warning numbers
  // all give the internal-error text here.
  const MessageText* text = number >= 1001 && number <= 1064 ? Find(number) : nullptr;
  if (text == nullptr) {
    fatalLine_ = FormatMessage(kInternalText, {MessageArg{4001LL}});
    return false;
  }
  // String arguments become their shown names first; a temporary object pulled from a library
  // therefore appears under the library path that the library search registers with ShowFileAs.
  MapFiles(args);
  args.insert(args.begin(), MessageArg{static_cast<long long>(number)});
  std::vector<std::string> lines = {FormatMessage(text->text, args)};
  // The reason goes before the text's last character, its newline: "...during pass2\n" becomes
  // "...during pass2: <reason>\n".
  if (!reason.empty()) lines.front().insert(lines.front().size() - 1, ": " + reason);
  // Details are used only when the text has a detail line; each set is copied, so mapping leaves
  // the caller's vectors unchanged.
  if (text->detail != nullptr)
    for (std::vector<MessageArg> detailArgs : details) {
      MapFiles(detailArgs);
      lines.push_back(FormatMessage(text->detail, detailArgs));
    }
  // Every line but the last is printed now. The last line, which is the main line itself when
  // there are no details, is kept in fatalLine_ and not printed here.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) Print(lines[i]);
  fatalLine_ = lines.back();
  return false;
}

void LinkerMessages::Warning(int number, std::vector<MessageArg> args) {
  // Unlike Fatal, an unknown number still gets printed and listed, with the internal-error text,
  // and it counts as a warning.
  const MessageText* text = number >= 3001 && number <= 3003 ? Find(number) : nullptr;
  ++warnings_;
  std::string line;
  if (text == nullptr) {
    line = FormatMessage(kInternalText, {MessageArg{4003LL}});
  } else {
    MapFiles(args);
    args.insert(args.begin(), MessageArg{static_cast<long long>(number)});
    line = FormatMessage(text->text, args);
  }
  Print(line);
  warningList_.push_back(line);
  SendLinkerNotice();
}

void LinkerMessages::Unresolved(const std::vector<std::pair<std::string, std::string>>& symbolsAndFiles) {
  SendLinkerNotice();
  // Each symbol counts as one error and gets its own line. Only the file passes through Shown, so
  // the symbol name is printed as given. An empty list sends the notice and adds nothing else.
  for (const auto& [symbol, file] : symbolsAndFiles) {
    ++errors_;
    std::string line = FormatMessage(Find(2001)->text, {2001LL, symbol, Shown(file)});
    Print(line);
    errorList_.push_back(line);
  }
}

void LinkerMessages::SymbolTypeMismatch(const std::string& publicName, const std::string& publicFile,
                                        const std::string& externalName, const std::string& externalFile) {
  SendLinkerNotice();
  ++errors_;
  std::string first = FormatMessage(Find(2002)->text, {2002LL});
  std::string second = FormatMessage(kPublicDetail, {publicName, Shown(publicFile)});
  std::string third = FormatMessage(kExternalDetail, {externalName, Shown(externalFile)});
  Print(first);
  Print(second);
  Print(third);
  // Printed as three lines but kept as one errorList_ entry, so the list holds one item per
  // mismatch.
  errorList_.push_back(first + second + third);
}

std::string LinkerMessages::TotalsLine() const {
  // With two errors and one warning this gives "\nTotal 2 error(s), Total 1 Warning(s)\n".
  return FormatMessage("\nTotal %d error(s), Total %d Warning(s)\n",
                       {static_cast<long long>(ErrorTotal()), static_cast<long long>(warnings_)});
}

void LinkerMessages::ShowFileAs(const std::string& path, const std::string& shown) {
  // Pairs are kept in call order with no duplicate check; Shown uses the first pair whose path
  // matches.
  shownAs_.emplace_back(path, shown);
}

// A linear search that compares paths ignoring case. The result may be the argument itself, so it
// must not outlive the string passed in.
const std::string& LinkerMessages::Shown(const std::string& file) const {
  for (const auto& [path, shown] : shownAs_)
    if (plat::EqualsNoCase(path, file)) return shown;
  return file;
}

// Every string argument is treated as a possible path, so any string equal to a registered path is
// replaced.
void LinkerMessages::MapFiles(std::vector<MessageArg>& args) const {
  for (MessageArg& arg : args)
    if (auto* text = std::get_if<std::string>(&arg)) *text = Shown(*text);
}

void SendLinkerNotice() { toolshared::ReportToolStatus(plat::report::kLinkerNotice, 0); }

}  // namespace tether
