/*
 * Parses the linker command line. Options behind "/" or "-" come first, then either "@" with a
 * quoted batch file name or a quoted file list. The list's comma-separated fields are objects,
 * task, map, debug and libraries, in that order. ReadReportSwitches separately strips the hide
 * switch and a following /NOLOGO before parsing.
 */
#include "command_line.h"

#include <cctype>

#include "batch_file.h"
#include "text_cursor.h"
#include "platform/text.h"
#include "toolshared/report.h"
#include "toolshared/reportswitch.h"

namespace tether {
namespace {

constexpr std::string_view kNologo = "/NOLOGO";
constexpr std::string_view kOptionEnd = " \t/-,;+";
constexpr std::string_view kAddressEnd = " \t\n,";
constexpr std::size_t kMaxName = kTextBuffer - 1;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// "name=address" entries separated by ",".
bool ParseAddressList(TextCursor& at, LinkSettings& settings, LinkerMessages& messages) {
  for (;;) {
    std::string_view rest = at.Rest();
    std::size_t eq = rest.find('=');
    // The name is all the text before the first "=".
    if (eq == std::string_view::npos || eq == 0) return messages.Fatal(1008);
    SectionAddress entry;
    entry.name = std::string(rest.substr(0, eq));
    at.Advance(eq + 1);
    at.SkipBlanks();
    std::string_view digits = at.UpTo(kAddressEnd);
    std::size_t count = 0;
    while (count < digits.size() && IsHexDigit(digits[count])) ++count;
    // One to four hex digits ending at a blank, comma or line end: "1A0" gives 0x1A0, while "12G"
    // is refused.
    if (count == 0 || count > 4 || count != digits.size()) return messages.Fatal(1004, {std::string(digits)});
    entry.address = static_cast<std::uint16_t>(std::stoul(std::string(digits), nullptr, 16));
    settings.sectionAddresses.push_back(entry);
    at.Advance(count);
    at.SkipBlanks();
    if (at.Peek() != ',') return true;
    at.Advance();
  }
}

enum class Option { kNone, kUsage, kFatal };

// Options behind "/" or "-". An unknown option leaves its letters to the file list.
Option ParseOptions(TextCursor& at, LinkSettings& settings, LinkerMessages& messages) {
  // /? or /HELP returns before the banner. /M or /MAP sets the map flag, and /ADDR: reads a list
  // of addresses.
  while (at.Peek() == '/' || at.Peek() == '-') {
    at.Advance();
    std::string_view word = at.UpTo(kOptionEnd);
    if (word == "?" || plat::EqualsNoCase(word, "HELP")) return Option::kUsage;
    if (word == "M" || word == "m" || plat::EqualsNoCase(word, "MAP")) {
      settings.mapFlag = true;
      at.Advance(word.size());
    } else if (word.size() >= 5 && plat::EqualsNoCase(word.substr(0, 5), "ADDR:")) {
      at.Advance(5);
      if (!ParseAddressList(at, settings, messages)) return Option::kFatal;
    } else {
      break;
    }
    at.SkipBlanks();
  }
  return Option::kNone;
}

enum class Field { kTask, kMap, kDebug, kLibraries };

// One name of a file list; an empty, open or over-long name breaks the grammar.
bool ReadListName(TextCursor& at, std::vector<std::string>& list, LinkerMessages& messages) {
  // On the command line every name must be quoted.
  if (at.Peek() != '"') return messages.Fatal(1007, {std::string(at.UpTo(" \t,;+"))});
  std::string name;
  if (at.ReadQuoted(name, kMaxName) != TextCursor::Quoted::kName) return messages.Fatal(1007, {name});
  list.push_back(name);
  at.SkipBlanks();
  if (at.Peek() == '+') {
    // On the command line the plus ends the line, so the list holds one name.
    at.Advance();
    at.SkipBlanks();
    if (!at.AtEnd()) return messages.Fatal(1007, {name});
  } else if (!at.AtEnd() && at.Peek() != ',' && at.Peek() != ';') {
    return messages.Fatal(1007, {name});
  }
  return true;
}

// One single name (task, map, debug); `given` is set when the field held one.
bool ReadSingleName(TextCursor& at, Field field, std::string& target, bool& given, LinkerMessages& messages) {
  at.SkipBlanks();
  given = false;
  if (at.AtEnd() || at.Peek() == ',' || at.Peek() == ';') return true;
  if (at.Peek() != '"') return messages.Fatal(1007, {std::string(at.UpTo(" \t,;+"))});
  if (at.ReadQuoted(target, kMaxName) != TextCursor::Quoted::kName) return messages.Fatal(1008);
  given = true;
  at.SkipBlanks();
  // After the debug name only the line end or a comma is accepted.
  bool endsWell = at.AtEnd() || at.Peek() == ',' || (field != Field::kDebug && at.Peek() == ';');
  return endsWell ? true : messages.Fatal(1007, {target});
}

bool ParseFileList(TextCursor& at, LinkSettings& settings, LinkerMessages& messages) {
  if (!ReadListName(at, settings.objects, messages)) return false;
  // Each field begins with a comma, and the list stops as soon as none follows.
  for (Field field : {Field::kTask, Field::kMap, Field::kDebug, Field::kLibraries}) {
    if (at.Peek() != ',') return true;
    at.Advance();
    bool given = false;
    switch (field) {
      case Field::kTask:
        if (!ReadSingleName(at, field, settings.taskFile, given, messages)) return false;
        break;
      case Field::kMap:
        if (!ReadSingleName(at, field, settings.mapFile, given, messages)) return false;
        // A map flag set by /MAP stays set.
        settings.mapFlag = settings.mapFlag || given;
        break;
      case Field::kDebug:
        if (!ReadSingleName(at, field, settings.debugFile, given, messages)) return false;
        settings.debugFlag = given;
        break;
      case Field::kLibraries:
        at.SkipBlanks();
        // A semicolon or the line end leaves the libraries empty.
        if (at.AtEnd() || at.Peek() == ';') return true;
        if (!ReadListName(at, settings.libraries, messages)) return false;
        break;
    }
  }
  return true;
}

void PrintBanner(const LinkSettings& settings) {
  toolshared::ReportToolText(kLinkingText);
  if (!settings.banner) return;
  toolshared::ReportToolText(kBannerText);
  toolshared::ReportToolText(kBannerSecondLine);
}

}  // namespace

ReportSwitches ReadReportSwitches(std::string_view text) {
  ReportSwitches switches;
  toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(text, toolshared::kLinkerProfile.hide);
  switches.rest = hide.rest;
  // /NOLOGO is looked for only when the hide switch gave a window handle, and it must be written
  // in capitals.
  if (hide.outcome != toolshared::HideOutcome::kWindow) return switches;
  switches.window = hide.handle;
  TextCursor at(hide.rest);
  at.SkipBlanks();
  if (at.Rest().substr(0, kNologo.size()) == kNologo) {
    switches.nologo = true;
    at.Advance(kNologo.size());
  }
  switches.rest = at.Rest();
  return switches;
}

ParseOutcome ParseLinkerCommandLine(std::string_view text, LinkSettings& settings, LinkerMessages& messages) {
  TextCursor at(text);
  at.SkipBlanks();
  switch (ParseOptions(at, settings, messages)) {
    case Option::kUsage: return ParseOutcome::kUsage;
    case Option::kFatal: return ParseOutcome::kFatal;
    case Option::kNone: break;
  }
  // The banner follows the options, so a usage request prints none.
  PrintBanner(settings);
  char next = at.Peek();
  // An empty list or one starting with a blank or separator is fatal.
  if (at.AtEnd() || next == ' ' || next == '\t' || next == '\n' || next == ',' || next == '+' || next == ';') {
    messages.Fatal(1008);
    return ParseOutcome::kFatal;
  }
  if (next == '@') {
    at.Advance();
    std::string batch;
    if (at.Peek() != '"' || at.ReadQuoted(batch, kMaxName) != TextCursor::Quoted::kName) {
      messages.Fatal(1008);
      return ParseOutcome::kFatal;
    }
    return ReadBatchFile(batch, settings, messages) ? ParseOutcome::kLink : ParseOutcome::kFatal;
  }
  return ParseFileList(at, settings, messages) ? ParseOutcome::kLink : ParseOutcome::kFatal;
}

}  // namespace tether
