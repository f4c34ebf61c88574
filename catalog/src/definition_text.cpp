// The definition text of a module: INI-style sections of "name=text" entries.
#include <algorithm>
#include <array>
#include <vector>

#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "catalog/string_parser.h"
#include "catalog/wide_text.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace catalog {
namespace {

// Both views point into the line given to SplitEntry, so an Entry is usable only while that line
// lives, as within each Add*ToList call.
struct Entry {
  std::u16string_view name;
  std::u16string_view text;
};

// Splits at the first "="; spaces around it belong to name and text.
Entry SplitEntry(std::u16string_view line) {
  // A line without "=" is all text with an empty name. Example: "Read = 3" gives name "Read " and
  // text " 3"; "a=b=c" gives text "b=c".
  const auto eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return {{}, line};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

// A field of `width` bytes holds width - 1 characters and its zero.
bool Fits(std::u16string_view text, std::size_t width) { return text.size() < width; }

std::string Field(std::u16string_view text) {
  return NarrowCopy(text, static_cast<int>(text.size()));
}

// The decimal value of one character (a digit gives its value, anything else 0).
std::uint16_t DigitValue(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  return static_cast<std::uint16_t>(DecimalValue(text.substr(at, 1)));
}

// Windows text mode: a CR LF pair reads as one LF.
std::string TextModeBytes(const std::vector<std::uint8_t>& data) {
  // Only a CR right before an LF is dropped: "a", CR, LF, "b" becomes "a", LF, "b", while a lone
  // CR stays and later ends a line. It also turns a backslash before CR LF into one before LF, so
  // line joining sees a single line end.
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
    out.push_back(static_cast<char>(data[i]));
  }
  return out;
}

}  // namespace

// An empty fileName reuses the last path. The INI keys are read before the name check, so
// eventGroup and eventTotal are set even when the read then fails.
std::uint32_t CModule::ReadDefinitionFile(const std::string& fileName) {
  if (!fileName.empty()) definitionPath = fileName;
  if (definitionPath.empty()) return kNoDefinitionPath;

  const std::string name = plat::ini::ReadString(definitionPath, "Peripheral", "Name", "");
  // Only the low 16 bits survive the signed cast: 65535 is stored as -1.
  eventGroup = static_cast<std::int16_t>(plat::ini::ReadInt(definitionPath, "Event", "EventGroup", 0) & 0xFFFF);
  eventTotal = static_cast<std::int16_t>(plat::ini::ReadInt(definitionPath, "Event", "Total", 0) & 0xFFFF);
  if (name.empty()) return kNoPeripheralName;
  peripheralName = plat::Utf8ToUtf16(name);
  // Every record carries the name in a 128-byte field: refuse what would not fit.
  if (!Fits(peripheralName, kModuleNameWidth)) return kNoPeripheralName;

  // A [Method] section left open by an earlier read is closed so lines before this file's first
  // header are not taken as methods; any other section stays current.
  if (section_ == Section::kMethod) section_ = Section::kNone;
  std::vector<std::uint8_t> data;
  if (!plat::ReadFile(definitionPath, data, kMostDefinitionBytes)) return kDefinitionOpenFailed;
  const std::string bytes = TextModeBytes(data);

  std::string line;
  // Blank lines are skipped; the first line ParserLine refuses ends the whole read with its code,
  // and entries taken from earlier lines stay in the lists.
  const auto flush = [&]() -> std::uint32_t {
    if (line.empty()) return kResultOk;
    const std::uint32_t result = ParserLine(plat::Utf8ToUtf16(line));
    line.clear();
    return result;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    // A backslash before a line end joins the lines; before any other byte both bytes are kept and
    // the second is not read again, so two backslashes before a line end both stay and the line
    // still ends there.
    if (b == '\\') {
      if (i + 1 == bytes.size()) break;  // a backslash as the last byte is dropped
      const char next = bytes[i + 1];
      if (next == '\n' || next == '\r') {
        // A joined line takes the character after the line end as it is.
        if (i + 2 < bytes.size()) line.push_back(bytes[i + 2]);
        i += 2;
      } else {
        line.push_back(b);
        line.push_back(next);
        i += 1;
      }
    } else if (b == '\n' || b == '\r') {
      // LF and a lone CR both end a line; two line ends in a row give an empty line, which flush
      // skips.
      if (const auto result = flush(); result != kResultOk) return result;
    } else {
      line.push_back(b);
    }
  }
  // A last line without a line end is kept.
  return flush();
}

std::uint32_t CModule::ParserLine(std::u16string line) {
  line = Trim(line);
  if (line.empty() || line[0] == u';' || line[0] == u'\'') return kResultOk;

  static constexpr std::array<std::pair<std::u16string_view, Section>, 15> kHeaders = {{
      {u"[Type]", Section::kNone},
      {u"[Method]", Section::kMethod},
      {u"[Event]", Section::kEvent},
      {u"[Peripheral]", Section::kPeripheral},
      {u"[Head]", Section::kHead},
      {u"[Field]", Section::kField},
      {u"[Return Type]", Section::kReturnType},
      {u"[Arg Define]", Section::kArgDefine},
      {u"[Event alias]", Section::kEventAlias},
      {u"[Param Type]", Section::kParamType},
      {u"[Param Check]", Section::kParamCheck},
      {u"[I2CIN Function]", Section::kI2CIn},
      {u"[I2COUT Function]", Section::kI2COut},
      {u"[SERIN Function]", Section::kSerIn},
      {u"[SEROUT Function]", Section::kSerOut},
  }};
  // A known header must be the whole trimmed line, compared with EqualsNoCase; [Type] and the
  // sections that take no entries only change the current section.
  for (const auto& [header, section] : kHeaders) {
    if (EqualsNoCase(line, header)) {
      section_ = section;
      return kResultOk;
    }
  }

  // Example: "[ADC Function]" strips to "ADC Function" and sets functionKind_ to "ADC". A
  // bracketed line whose words after the first space are not just "Function", such as "[Misc]" or
  // "[A B Function]", clears the kind, so the lines under it are skipped by
  // AddOtherFunctionToList.
  if (line.front() == u'[' && line.back() == u']') {
    // "[<kind> Function]" opens the other functions of that kind.
    std::u16string_view inner = line;
    inner.remove_prefix(std::min(inner.size(), inner.find_first_not_of(u"[ ")));
    // When nothing but "]" and spaces remains, find_last_not_of gives npos, npos + 1 wraps to 0
    // and the whole view is removed.
    inner.remove_suffix(inner.size() - (inner.find_last_not_of(u"] ") + 1));
    const auto space = inner.find(u' ');
    functionKind_.clear();
    if (space != std::u16string_view::npos && EqualsNoCase(inner.substr(space + 1), u"Function"))
      functionKind_ = std::u16string(inner.substr(0, space));
    section_ = Section::kOtherFunction;
    return kResultOk;
  }

  switch (section_) {
    case Section::kMethod: return AddMethodToList(line);
    case Section::kEvent:
      // Total and EventGroup were read through the INI reader; lines starting with either word are
      // not taken as events.
      if (StartsWithNoCase(line, u"Total") || StartsWithNoCase(line, u"EventGroup")) return kResultOk;
      return AddEventToList(line);
    case Section::kEventAlias: return AddEventAliasToList(line);
    case Section::kArgDefine: return AddArgDefineToList(line);
    case Section::kReturnType: return AddTypeToList(line);
    case Section::kOtherFunction: return AddOtherFunctionToList(line);
    case Section::kParamType: return AddParamTypeDefineToList(line);
    case Section::kParamCheck: return AddParamTypeCheckToList(line);
    case Section::kI2CIn: return AddI2CInFuncToList(line);
    case Section::kI2COut: return AddI2COutFuncToList(line);
    case Section::kSerIn: return AddSERInFuncToList(line);
    case Section::kSerOut: return AddSEROutFuncToList(line);
    default: return kResultOk;  // no section, or [Peripheral], [Head], [Field]
  }
}

std::uint32_t CModule::AddMethodToList(std::u16string_view line) {
  const auto [name, text] = SplitEntry(line);
  // Each record copies the peripheral name, so it is checked along with the entry's own fields;
  // name and text keep the spaces around "=", and the name goes to GetTypeFromList that way.
  if (!Fits(peripheralName, kModuleNameWidth) || !Fits(name, kEntryWidth) || !Fits(text, kEntryWidth))
    return kMethodRecordFailed;
  // The type is looked up now: a [Return Type] entry further down does not count.
  methods.push_back({Field(peripheralName), Field(name), Field(text), GetTypeID(GetTypeFromList(name))});
  return kResultOk;
}

std::uint32_t CModule::AddEventToList(std::u16string_view line) {
  const auto [name, text] = SplitEntry(line);
  if (!Fits(peripheralName, kModuleNameWidth) || !Fits(name, kEventNameWidth)) return kEventRecordFailed;
  ModuleEventRecord r;
  r.moduleName = Field(peripheralName);
  r.eventName = Field(name);
  // Number and group are single digits: the first and the last character.
  r.eventNumber = DigitValue(text, 0);
  // Example: text "2" gives number 2 and group 2, "3,1" gives 3 and 1, empty text 0 and 0; the
  // text has no width check since only these characters are kept.
  r.eventGroup = text.empty() ? 0 : DigitValue(text, text.size() - 1);
  events.push_back(std::move(r));
  return kResultOk;
}

std::uint32_t CModule::AddEventAliasToList(std::u16string_view line) {
  const auto [name, text] = SplitEntry(line);
  if (!Fits(peripheralName, kModuleNameWidth) || !Fits(name, kEventNameWidth) || !Fits(text, kEventNameWidth))
    return kEventAliasRecordFailed;
  // The record takes the text ahead of the name, the reverse of the line's order.
  eventAliases.push_back({Field(peripheralName), Field(text), Field(name)});
  return kResultOk;
}

std::uint32_t CModule::AddEntry(std::vector<EntryRecord>& list, std::u16string_view line, bool trimText,
                                std::uint32_t failCode) {
  const auto [name, rawText] = SplitEntry(line);
  // Only spaces are trimmed, and only from the text; trimming comes before the width check, so
  // padding does not count against kEntryWidth.
  const std::u16string text = trimText ? Trim(rawText, u" ") : std::u16string(rawText);
  if (!Fits(peripheralName, kModuleNameWidth) || !Fits(name, kEntryWidth) || !Fits(text, kEntryWidth))
    return failCode;
  list.push_back({Field(peripheralName), Field(name), Field(text)});
  return kResultOk;
}

std::uint32_t CModule::AddArgDefineToList(std::u16string_view line) {
  return AddEntry(argDefines, line, false, kArgDefineRecordFailed);
}
// The I2C and serial function lists trim their text while [Arg Define] keeps it as written; each
// list reports its own failure code.
std::uint32_t CModule::AddI2CInFuncToList(std::u16string_view line) {
  return AddEntry(i2cInFunctions, line, true, kEmptyExpansion);
}
std::uint32_t CModule::AddI2COutFuncToList(std::u16string_view line) {
  return AddEntry(i2cOutFunctions, line, true, kEmptyExpansion);
}
std::uint32_t CModule::AddSERInFuncToList(std::u16string_view line) {
  return AddEntry(serInFunctions, line, true, kConstantToVariable);
}
std::uint32_t CModule::AddSEROutFuncToList(std::u16string_view line) {
  return AddEntry(serOutFunctions, line, true, kConstantToVariable);
}

std::uint32_t CModule::AddTypeToList(std::u16string_view line) {
  const auto [name, text] = SplitEntry(line);
  // Unlike the other entries, both name and type name are trimmed before they are checked and
  // stored.
  ReturnTypeRecord r{Trim(name), Trim(text)};
  // The archive keeps 32 characters of the name: a longer one would come back
  // as another name, so it is refused here.
  if (r.name.size() > kReturnTypeNameArchived || !Fits(r.typeName, kEntryWidth)) return kMethodRecordFailed;
  returnTypes.push_back(std::move(r));
  return kResultOk;
}

std::uint32_t CModule::AddOtherFunctionToList(std::u16string_view line) {
  // Lines under a bracketed header that named no kind are dropped without an error.
  if (functionKind_.empty()) return kResultOk;
  const auto [name, text] = SplitEntry(line);
  if (!Fits(functionKind_, kEntryWidth) || !Fits(name, kOtherFunctionNameWidth) || !Fits(text, kEntryWidth))
    return kOtherFunctionRecordFailed;
  otherFunctions.push_back({Field(functionKind_), Field(name), Field(text)});
  return kResultOk;
}

std::uint32_t CModule::AddParamTypeDefineToList(std::u16string_view line) {
  const auto [name, text] = SplitEntry(line);
  const std::u16string trimmed = Trim(name);
  if (!Fits(trimmed, kEntryWidth)) return kParamRecordFailed;
  // These records always carry "System" as module name, not peripheralName, and keep the decimal
  // value of the untrimmed text, which needs no width check.
  paramTypes.push_back({"System", Field(trimmed), DecimalValue(text)});
  return kResultOk;
}

std::uint32_t CModule::AddParamTypeCheckToList(std::u16string_view line) {
  const auto [name, text] = SplitEntry(line);
  const std::u16string trimmed = Trim(name);
  if (!Fits(trimmed, kEntryWidth) || !Fits(text, kCheckTextWidth)) return kParamRecordFailed;
  paramChecks.push_back({"System", Field(trimmed), Field(text)});
  return kResultOk;
}

}  // namespace catalog
