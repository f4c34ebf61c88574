#include "catalog/expansion_support.h"

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "catalog/module.h"
#include "catalog/module_folder.h"
#include "catalog/result_codes.h"
#include "catalog/string_parser.h"
#include "catalog/wide_text.h"
#include "platform/binio.h"
#include "platform/paths.h"

namespace catalog {
namespace {

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIdentifierChar(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_'; }

std::u16string Format(const char* format, int a, int b = 0) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return FieldToWide(buffer);
}

// The archives parsed so far, by path. A compile asks for the System archive
// at almost every name; an entry is used again only while the file keeps its
// identity, size and time, so an edited archive is read anew.
struct CachedArchive {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::shared_ptr<const CModule> module;
};
std::mutex gArchiveLock;
std::map<std::string, CachedArchive> gArchives;

bool SameFile(const CachedArchive& c, const struct stat& st) {
  return c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
         c.modified.tv_sec == st.st_mtim.tv_sec && c.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The parsed archive, from the cache while the file is unchanged; nothing
// when it cannot be read or does not parse.
std::shared_ptr<const CModule> ParsedArchive(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  {
    std::lock_guard<std::mutex> lock(gArchiveLock);
    const auto it = gArchives.find(path);
    if (it != gArchives.end() && SameFile(it->second, st)) return it->second.module;
  }
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadFile(path, bytes, kMostArchiveBytes)) return nullptr;
  auto module = std::make_shared<CModule>();
  plat::LeReader in(bytes);
  if (!module->Serialize(in)) return nullptr;
  module->archivePath = path;
  std::lock_guard<std::mutex> lock(gArchiveLock);
  gArchives[path] = CachedArchive{st.st_dev, st.st_ino, st.st_size, st.st_mtim, module};
  return module;
}

// Every record of a parsed module into the caller's module.
void CopyRecords(const CModule& from, CModule& to) {
  to.version = from.version;
  to.archivePath = from.archivePath;
  to.definitionPath = from.definitionPath;
  to.methods = from.methods;
  to.events = from.events;
  to.argDefines = from.argDefines;
  to.returnTypes = from.returnTypes;
  to.otherFunctions = from.otherFunctions;
  to.paramTypes = from.paramTypes;
  to.eventAliases = from.eventAliases;
  to.paramChecks = from.paramChecks;
  to.i2cInFunctions = from.i2cInFunctions;
  to.i2cOutFunctions = from.i2cOutFunctions;
  to.serInFunctions = from.serInFunctions;
  to.serOutFunctions = from.serOutFunctions;
  to.peripheralName = from.peripheralName;
  to.eventGroup = from.eventGroup;
  to.eventTotal = from.eventTotal;
}

// The file a fixed name finds in the definition folder, remembered per
// folder while the folder's modification time and identity stay: a file
// added, removed or renamed there changes them and the names are looked up anew.
struct FolderNames {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::map<std::string, std::optional<std::string>> found;
};
std::mutex gFolderLock;
std::map<std::string, FolderNames> gFolders;

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return plat::FindFixedName(folder, name);
  std::lock_guard<std::mutex> lock(gFolderLock);
  FolderNames& names = gFolders[folder];
  if (names.device != st.st_dev || names.inode != st.st_ino || names.modified.tv_sec != st.st_mtim.tv_sec ||
      names.modified.tv_nsec != st.st_mtim.tv_nsec) {
    names = FolderNames{st.st_dev, st.st_ino, st.st_mtim, {}};
  }
  const auto it = names.found.find(name);
  if (it != names.found.end()) return it->second;
  return names.found[name] = plat::FindFixedName(folder, name);
}

// Within one compile every archive name is looked up on disk once: a compile
// asks for the System archive at almost every name, and the file-status calls
// of each look-up cost more than the rest of it. The phase runs from
// InitialGlobalLists to FreeRunTimeEventLists; outside it (the editors) every
// look-up checks the files as before.
struct LookupPhase {
  bool open = false;
  std::map<std::string, std::shared_ptr<const CModule>, std::less<>> archives;
};
std::mutex gPhaseLock;
LookupPhase gPhase;

std::shared_ptr<const CModule> LookUpArchive(std::string_view name) {
  std::string fileName(name);
  fileName += ".arf";
  const std::string folder = GetDefFolder();
  const auto found = FindInFolder(folder, fileName);
  return ParsedArchive(found ? *found : folder + fileName);
}

}  // namespace

void BeginLookupPhase() {
  std::lock_guard<std::mutex> lock(gPhaseLock);
  gPhase.open = true;
  gPhase.archives.clear();
}

void EndLookupPhase() {
  std::lock_guard<std::mutex> lock(gPhaseLock);
  gPhase.open = false;
  gPhase.archives.clear();
}

void ForgetPhaseLookups() {
  std::lock_guard<std::mutex> lock(gPhaseLock);
  gPhase.archives.clear();
}

bool IsModuleName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsIdentifierChar(static_cast<unsigned char>(c)) && c != '$') return false;
  return true;
}

std::shared_ptr<const CModule> SharedModuleArchive(std::string_view name) {
  {
    // Only names checked below are kept: one found here is a plain name.
    std::lock_guard<std::mutex> lock(gPhaseLock);
    if (gPhase.open)
      if (const auto it = gPhase.archives.find(name); it != gPhase.archives.end()) return it->second;
  }
  // The name becomes a file name: only plain names, never a path.
  if (!IsModuleName(name)) return nullptr;
  std::shared_ptr<const CModule> module = LookUpArchive(name);
  std::lock_guard<std::mutex> lock(gPhaseLock);
  // A missing archive is remembered too: the compile reports it the same way every time.
  if (gPhase.open) gPhase.archives.emplace(std::string(name), module);
  return module;
}

std::uint32_t LoadModuleArchive(std::string_view name, CModule& module) {
  const std::shared_ptr<const CModule> parsed = SharedModuleArchive(name);
  if (!parsed) return kArchiveMissing;
  CopyRecords(*parsed, module);
  return kResultOk;
}

std::int32_t TypeOfCode(std::u16string_view word) {
  static constexpr std::pair<std::u16string_view, std::int32_t> kCodes[] = {
      {u"typeofboolean", 8}, {u"typeofbit", 8},  {u"typeofbyte", 0},   {u"typeofshort", 1},
      {u"typeofword", 2},    {u"typeofinteger", 3}, {u"typeofdword", 4}, {u"typeoflong", 5},
      {u"typeofstring", 6},  {u"typeoffloat", 68},  {u"typeofarray", 10},
  };
  for (const auto& [text, code] : kCodes)
    if (EqualsNoCase(text, word)) return code;
  return kNoArgumentType;
}

std::int32_t ArgumentType(const std::int32_t* typeList, int index) {
  if (!typeList || index < 0 || index >= kArgumentTypeCount) return kNoArgumentType;
  return typeList[index];
}

bool IsStringArgument(std::int32_t code) { return code >= 0x60 && code <= 0x7F; }
bool IsArrayArgument(std::int32_t code) { return code >= 0xA0 && code <= 0xBF; }

bool ParamCheckType(int index, const CModule& module, std::u16string_view methodName, std::int32_t& code) {
  for (const auto& r : module.paramChecks) {
    if (!EqualsNoCase(FieldToWide(r.name), methodName)) continue;
    CStringParser parser;
    parser.Parse(FieldToWide(r.checkText), CatalogListOptions());
    code = TypeOfCode(parser.Item(index));
    return true;
  }
  return false;
}

EventGroupSummary EventGroupInfo(const CModule& module) {
  EventGroupSummary s;
  for (const auto& e : module.events) {
    if (e.eventNumber > s.highestNumber) s.highestNumber = e.eventNumber;
    if (e.eventGroup < 8) s.groupMask = static_cast<std::uint16_t>(s.groupMask | (1u << e.eventGroup));
  }
  return s;
}

bool IsIdentifierText(std::u16string_view text, bool allowComma, bool allowLeadingDigit, bool allowOperators) {
  if (!allowLeadingDigit && !text.empty() && IsDigit(text[0])) return false;
  for (char16_t c : text) {
    if (IsIdentifierChar(c)) continue;
    if (allowComma && c == u',') continue;
    if (allowOperators && (c == u'*' || c == u'+' || c == u'-' || c == u'/')) continue;
    return false;
  }
  return true;
}

bool IsDecimalText(std::u16string_view text) {
  int points = 0, minus = 0;
  for (char16_t c : text) {
    if (c == u'.') ++points;
    else if (c == u'-') ++minus;
    else if (!IsDigit(c)) return false;
  }
  return points <= 1 && minus <= 1;
}

std::u16string TrailingNumericText(std::u16string_view text) {
  const auto numeric = [](char16_t c) { return IsDigit(c) || (c >= u'&' && c <= u'/'); };
  std::size_t start = text.size();
  while (start > 0 && numeric(text[start - 1])) --start;
  if (start == text.size()) return u"-1";
  return std::u16string(text.substr(start));
}

std::u16string CheckBracketArgument(std::u16string_view text) {
  static constexpr std::u16string_view kIncorrect = u"~~Incorrect Arg";
  if (text.empty() || text.find(u'[') == std::u16string_view::npos || text.find(u']') == std::u16string_view::npos)
    return std::u16string(kIncorrect);
  // An empty item between two commas, or a comma at the end, leaves a blank
  // place; a comma inside a literal is one of its characters.
  const std::vector<std::u16string> items = SplitText(Trim(text, u" \t[]"), CListOptions(u','));
  if (items.empty()) return std::u16string(kIncorrect);
  for (const std::u16string& item : items)
    if (Trim(item).empty()) return std::u16string(kIncorrect);
  return std::u16string();
}

namespace {

// Where a character of a call's text stands: inside a double-quoted string,
// inside a character constant (with its backslash escape) or outside both.
class CallQuotes {
 public:
  // True when the character is outside every quote, so it can be a comma or
  // a parenthesis of the call itself.
  bool Outside(char16_t c) {
    if (inDouble_) {
      if (c == u'"') inDouble_ = false;
      return false;
    }
    if (inSingle_) {
      if (c == u'\\' && !escaped_) {
        escaped_ = true;
      } else {
        if (c == u'\'' && !escaped_) inSingle_ = false;
        escaped_ = false;
      }
      return false;
    }
    if (c == u'"') inDouble_ = true;
    if (c == u'\'') inSingle_ = true;
    return !inDouble_ && !inSingle_;
  }
  bool Open() const { return inDouble_ || inSingle_; }

 private:
  bool inDouble_ = false, inSingle_ = false, escaped_ = false;
};

}  // namespace

bool SplitCallArguments(std::u16string_view argumentText, std::vector<std::u16string>& list) {
  // Only blanks are trimmed: the quotes of a string literal argument belong to it.
  const std::u16string text = Trim(argumentText, u"\t ");
  if (text.empty()) return true;
  CallQuotes quotes;
  std::u16string item;
  // Whether every argument is whole: not blank, its parentheses and brackets
  // paired outside quotes. A comma inside them belongs to the argument.
  bool whole = true;
  int depth = 0;
  const auto endItem = [&](bool last) {
    if (depth != 0 || Trim(item, u"\t ").empty()) whole = false;
    if (!last && EqualsNoCase(item, u"'\\,'")) item = u"0x2c";
    list.push_back(std::move(item));
    item.clear();
    depth = 0;
  };
  for (char16_t c : text) {
    if (quotes.Outside(c)) {
      if (c == u',' && depth == 0) {
        endItem(false);
        continue;
      }
      if (c == u'(' || c == u'[') ++depth;
      if ((c == u')' || c == u']') && --depth < 0) whole = false;
    }
    item.push_back(c);
  }
  if (quotes.Open()) whole = false;
  endItem(true);
  return whole;
}

bool SplitCallArgumentList(std::u16string_view rest, std::vector<std::u16string>& list) {
  std::u16string_view text = rest;
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u';'))
    text.remove_suffix(1);
  if (text.empty() || text.front() != u'(') return SplitCallArguments(text, list);
  // The list's "(" must pair with the text's last ")": "(1,(2))" is whole,
  // "(1,(2)" and "(1) + 2" are not.
  CallQuotes quotes;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!quotes.Outside(text[i])) continue;
    if (text[i] == u'(') ++depth;
    if (text[i] == u')' && --depth == 0) {
      if (i + 1 != text.size()) return false;
      return SplitCallArguments(text.substr(1, i - 1), list);
    }
  }
  return false;
}

// The items of a bus list in its C form: a comma splits only outside string and
// character literals and outside brackets, so "a,b" and _PEEK(3,1) stay one item each.
std::vector<std::u16string> SplitListItems(std::u16string_view text) { return SplitText(text, CListOptions(u',')); }

int SplitFormatterArguments(char16_t separator, std::u16string_view argumentText, std::vector<std::u16string>& list,
                            bool keepQuotes) {
  std::u16string text(Trim(argumentText, keepQuotes ? u" \t" : u" \t\""));
  for (char16_t& unit : text) unit = static_cast<char16_t>(unit & 0xFF);
  const bool semicolon = separator == u';';
  const auto ended = [&](std::u16string item) {
    if (semicolon && (item.empty() || item.back() != u';')) item.push_back(u';');
    return item;
  };
  // The separator splits outside literals and outside parentheses and brackets.
  const std::vector<std::u16string> items = SplitText(text, CListOptions(separator));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::u16string& item = items[i];
    const bool last = i + 1 == items.size();
    const std::size_t open = item.find_first_not_of(u" \t");
    if (open == std::u16string::npos || item[open] != u'[') {
      // A "]" that closes nothing is dropped.
      std::u16string plain;
      for (const std::u16string& piece : SplitText(item, CListOptions(u']'))) plain += piece;
      // An empty place is one blank with ","; with ";" an empty statement,
      // none at the end.
      if (!plain.empty()) list.push_back(ended(plain));
      else if (!semicolon) list.push_back(u" ");
      else if (!last) list.push_back(u";");
      continue;
    }
    // A bracketed group is one item: with "," as written, with ";" its
    // content. What follows the group up to the separator is dropped.
    const std::vector<std::u16string> closed = SplitText(item.substr(open + 1), CListOptions(u']'));
    const std::u16string content = closed.empty() ? std::u16string() : closed.front();
    const bool hasClose = item.size() > open + 1 + content.size();
    list.push_back(semicolon ? ended(content) : u"[" + content + (hasClose ? u"]" : u""));
    if (!hasClose) continue;
    std::u16string rest = item.substr(open + 2 + content.size());
    if (semicolon && !last) list.push_back(ended(rest));
    else if (last && !rest.empty()) list.push_back(ended(rest));
  }
  return 1;
}

std::u16string TypeOfConversionText(const std::int32_t* argumentTypes, int index, std::u16string_view word) {
  const std::int32_t requested = TypeOfCode(word);
  const std::int32_t actual = ArgumentType(argumentTypes, index);
  const std::int32_t kind = actual == kFloatArgument                                  ? 4
                            : (IsArrayArgument(actual) || IsStringArgument(actual)) ? 0
                                                                                    : (actual & 0x0F);
  switch (requested) {
    case kFloatArgument: return kind == 4 ? std::u16string(u"0x44") : std::u16string();
    case 6: return IsStringArgument(actual) ? Format("0x%x", actual) : std::u16string();
    case 10: return IsArrayArgument(actual) ? Format("0x%x", actual) : std::u16string();
    default: return Format("0x%d%d", requested, kind);
  }
}

}  // namespace catalog
