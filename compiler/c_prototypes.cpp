/*
 * Reads C function prototypes from a header's text and maps C types to the compiler's type codes.
 * Declarations strips comments and preprocessor lines, and ReadCPrototypes splits what is left at
 * ';', '{' and '}'. Each piece that ends in one bracketed parameter list is recorded by name, with
 * its result type and parameter types. The runtime header is read once, on first use, and its
 * prototypes are kept for the rest of the run. RuntimeCallType uses them to type text that is a
 * single call of a runtime routine, by way of TypeCodeOfCType.
 */
#include "c_prototypes.h"

#include <algorithm>
#include <cctype>

#include "platform/binio.h"
#include "platform/paths.h"
#include "types.h"

namespace brisbc {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The words of a type, '*' a word of its own.
std::vector<std::string> TypeWords(std::string_view type) {
  // Any other non-space character is a one-character word: "const char*p" gives {"const", "char",
  // "*", "p"}.
  std::vector<std::string> words;
  for (std::size_t i = 0; i < type.size();) {
    if (IsNameChar(type[i])) {
      const std::size_t start = i;
      while (i < type.size() && IsNameChar(type[i])) ++i;
      words.emplace_back(type.substr(start, i - start));
    } else {
      if (!std::isspace(static_cast<unsigned char>(type[i]))) words.emplace_back(1, type[i]);
      ++i;
    }
  }
  return words;
}

// Joins with single spaces, but none beside a '*': {"unsigned", "char", "*"} gives "unsigned
// char*".
std::string TypeText(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty() && w != "*" && text.back() != '*') text += ' ';
    text += w;
  }
  return text;
}

bool IsTypeKeyword(std::string_view word) {
  for (const char* k : {"void", "char", "short", "int", "long", "float", "double", "signed", "unsigned"})
    if (word == k) return true;
  return false;
}

// The header without its comments and preprocessor lines (a macro's
// continued lines with it).
std::string Declarations(std::string_view header) {
  std::string out;
  bool lineStart = true, directive = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const char c = header[i];
    // An unclosed comment swallows the rest of the header; the space keeps the words on either
    // side of the comment apart.
    if (header.substr(i, 2) == "/*") {
      const std::size_t end = header.find("*/", i + 2);
      i = end == std::string_view::npos ? header.size() : end + 1;
      out += ' ';
      continue;
    }
    if (header.substr(i, 2) == "//") {
      while (i + 1 < header.size() && header[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '\n') {
      const std::size_t last = i > 0 && header[i - 1] == '\r' ? i - 1 : i;
      // A directive carries on to the next line only when its line ends in a backslash, with any
      // CR before the newline ignored.
      directive = directive && last > 0 && header[last - 1] == '\\';
      lineStart = true;
      out += '\n';
      continue;
    }
    // Only leading spaces keep lineStart true, so '#' starts a directive only as a line's first
    // visible character.
    if (lineStart && c == '#') directive = true;
    if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
    if (!directive) out += c;
  }
  return out;
}

// One parameter's type: the item without the name after it.
std::string ParameterType(std::string_view item) {
  std::vector<std::string> words = TypeWords(item);
  // "const char *s" loses the "s" and gives "const char*"; "unsigned int" keeps both words since
  // "int" is a keyword, and a single word is always kept.
  if (words.size() > 1 && IsNameChar(words.back()[0]) && !IsTypeKeyword(words.back())) words.pop_back();
  return TypeText(words);
}

}  // namespace

CPrototypes ReadCPrototypes(std::string_view header) {
  CPrototypes routines;
  const std::string text = Declarations(header);
  std::size_t start = 0;
  // The loop runs one past the end, so the text after the last separator is checked too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ';' && text[i] != '{' && text[i] != '}') continue;
    const std::string_view declaration = Trimmed(std::string_view(text).substr(start, i - start));
    start = i + 1;
    // type name(parameters): a parameter list without brackets of its own.
    if (declaration.empty() || declaration.back() != ')') continue;
    const std::size_t open = declaration.rfind('(');
    std::string_view head = Trimmed(declaration.substr(0, open));
    const std::string_view list = declaration.substr(open + 1, declaration.size() - open - 2);
    // A ')' inside the list means a nested bracket, such as a function-pointer parameter, and the
    // declaration is skipped.
    if (open == std::string_view::npos || list.find(')') != std::string_view::npos) continue;
    std::size_t nameStart = head.size();
    while (nameStart > 0 && IsNameChar(head[nameStart - 1])) --nameStart;
    const std::string_view name = head.substr(nameStart);
    std::vector<std::string> result = TypeWords(head.substr(0, nameStart));
    std::erase_if(result, [](const std::string& w) { return w == "extern" || w == "static" || w == "inline"; });
    // A call statement such as "f(x)" has no result words left after storage words are removed, so
    // it is skipped here.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || result.empty()) continue;
    CPrototype p;
    p.result = TypeText(result);
    // "(void)" gives no parameters; an empty item, as in "()", adds none.
    for (std::size_t from = 0; Trimmed(list) != "void" && from <= list.size();) {
      const std::size_t comma = std::min(list.find(',', from), list.size());
      if (const std::string_view item = Trimmed(list.substr(from, comma - from)); !item.empty())
        p.parameters.push_back(ParameterType(item));
      from = comma + 1;
    }
    // A later declaration of the same name replaces the earlier one.
    routines[std::string(name)] = std::move(p);
  }
  return routines;
}

// "unsigned long" counts ints 1 and longs 1 and gives kTypeDword; "long long" gives kUndefined;
// "char" gives kTypeShort and "unsigned char" gives kTypeByte.
int TypeCodeOfCType(std::string_view cType) {
  bool isUnsigned = false;
  int longs = 0, chars = 0, ints = 0, floats = 0;
  for (const std::string& w : TypeWords(cType)) {
    if (w == "unsigned") isUnsigned = true, ++ints;
    else if (w == "signed" || w == "int" || w == "short") ++ints;
    else if (w == "long") ++longs;
    else if (w == "char") ++chars;
    else if (w == "float") ++floats;
    else if (w != "const" && w != "volatile") return kUndefined;  // a pointer, void, double, a named type
  }
  if (floats) return floats == 1 && !ints && !longs && !chars ? kTypeFloat : kUndefined;
  if (chars) return chars == 1 && !longs ? (isUnsigned ? kTypeByte : kTypeShort) : kUndefined;
  if (longs) return longs == 1 ? (isUnsigned ? kTypeDword : kTypeLong) : kUndefined;
  if (ints) return isUnsigned ? kTypeWord : kTypeInteger;
  return kUndefined;
}

namespace {
struct RuntimeHeader {
  bool read = false;
  CPrototypes prototypes;
};

const RuntimeHeader& TheRuntimeHeader() {
  // Built once; a failed read leaves read false and the map empty, and it is not retried.
  static const RuntimeHeader header = [] {
    // The header is a few kilobytes; one far larger is no header of ours.
    constexpr std::size_t kMostHeaderBytes = 1 << 20;
    RuntimeHeader h;
    std::string text;
    const auto path = plat::FindFixedName(plat::ProgramFolder(), "Include/_Header16.H");
    if (!path || !plat::ReadTextFile(*path, text, kMostHeaderBytes)) return h;
    h.read = true;
    h.prototypes = ReadCPrototypes(text);
    return h;
  }();
  return header;
}
}  // namespace

const CPrototypes& RuntimePrototypes() { return TheRuntimeHeader().prototypes; }

bool RuntimeHeaderRead() { return TheRuntimeHeader().read; }

// The joined path is given without looking for the file.
std::string RuntimeHeaderPath() { return plat::JoinPath(plat::ProgramFolder(), "Include/_Header16.H"); }

int RuntimeCallType(std::string_view callText) {
  callText = Trimmed(callText);
  std::size_t nameEnd = 0;
  while (nameEnd < callText.size() && IsNameChar(callText[nameEnd])) ++nameEnd;
  const std::string_view rest = Trimmed(callText.substr(nameEnd));
  // Needs a name directly followed by brackets: "x + abs(y)" fails here, because the text after
  // "x" starts with '+'.
  if (nameEnd == 0 || rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return kUndefined;
  // The bracket after the name closes at the end: the text is that one call.
  int depth = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '\'' || rest[i] == '"') {  // a literal's brackets are its characters
      const char quote = rest[i];
      for (++i; i < rest.size() && rest[i] != quote; ++i)
        if (rest[i] == '\\') ++i;
      continue;
    }
    if (rest[i] == '(') ++depth;
    else if (rest[i] == ')' && --depth == 0 && i + 1 < rest.size()) return kUndefined;
  }
  const CPrototypes& routines = RuntimePrototypes();
  const auto routine = routines.find(callText.substr(0, nameEnd));
  return routine == routines.end() ? kUndefined : TypeCodeOfCType(routine->second.result);
}

}  // namespace brisbc
