/*
 * Reads a compiler command line into CompileArguments. ArgumentReader walks the text token by
 * token and fills result as it goes. An "@name" at the top level reads that file and parses its
 * content with the same reader, one level deep only. The first bare name becomes the source and
 * the second the object. ReadCompileArguments then requires both names and a /CHIP value before it
 * sets ok. The first error stops reading and leaves its message in result.
 */
#include "arguments.h"

#include "platform/binio.h"
#include "platform/text.h"

namespace crucible {
namespace {

// Far beyond any command text the build writes.
constexpr std::size_t kMostArgumentFileBytes = std::size_t{1} << 20;

// Carriage returns and line feeds count as blanks, so an argument file may spread its arguments
// over several lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name: quoted (the quotes fall away) or up to the next blank.
std::string TakeName(std::string_view text, std::size_t& at) {
  std::string name;
  if (at < text.size() && text[at] == '"') {
    std::size_t end = text.find('"', at + 1);
    // An unclosed quote runs to the end of the text.
    if (end == std::string_view::npos) end = text.size();
    name = text.substr(at + 1, end - at - 1);
    // Steps past the closing quote when there is one.
    at = end < text.size() ? end + 1 : end;
    return name;
  }
  while (at < text.size() && !IsBlank(text[at])) name.push_back(text[at++]);
  return name;
}

class ArgumentReader {
 public:
  bool Read(std::string_view text, int depth);
  // Public so that ReadCompileArguments can check and return what Read gathered, error included.
  ArgumentResult result;

 private:
  bool Switch(std::string_view text, std::size_t& at);
  bool Fail(std::string message) {
    result.error = std::move(message);
    return false;
  }
};

// Switches sit at the start or behind a blank, so "/" inside a path is no switch.
bool ArgumentReader::Switch(std::string_view text, std::size_t& at) {
  std::size_t end = at;
  while (end < text.size() && !IsBlank(text[end]) && text[end] != '=') ++end;
  const std::string word = plat::ToUpperAscii(text.substr(at, end - at));
  at = end;
  std::string* value = nullptr;
  if (word == "/ERRLOG") value = &result.arguments.errorLog;
  if (word == "/CHIP") value = &result.arguments.chip;
  if (word == "/ASM") value = &result.arguments.assembly;
  if (value) {
    // The '=' must follow the switch directly, so "/CHIP x" fails.
    if (at >= text.size() || text[at] != '=') return Fail("Option '" + word + "' needs a value");
    ++at;
    *value = TakeName(text, at);
    return true;
  }
  // These switches are accepted and ignored.
  if (word == "/NOLOGO" || word == "/U") return true;
  return Fail("Unknown option '" + std::string(word) + "'");
}

bool ArgumentReader::Read(std::string_view text, int depth) {
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) return true;
    if (text[at] == '/') {
      if (!Switch(text, at)) return false;
    } else if (text[at] == '@' && depth == 0) {
      ++at;
      const std::string path = TakeName(text, at);
      // A folder or unreadable file is refused like a missing one.
      std::string content;
      if (!plat::ReadTextFile(path, content, kMostArgumentFileBytes)) return Fail("Unable to open '" + path + "'");
      // The file's content fills the same result, so its switches and names join those of the
      // command line in reading order.
      if (!Read(content, depth + 1)) return false;
    } else {
      const std::string name = TakeName(text, at);
      CompileArguments& a = result.arguments;
      if (a.source.empty())
        a.source = name;
      else if (a.object.empty())
        a.object = name;
      else
        return Fail("Too many file names ('" + name + "')");
    }
  }
}

}  // namespace

ArgumentResult ReadCompileArguments(std::string_view commandText) {
  ArgumentReader reader;
  if (!reader.Read(commandText, 0)) return reader.result;
  const CompileArguments& a = reader.result.arguments;
  // Checked only after all reading, so the names and the chip may come from an argument file.
  if (a.source.empty() || a.object.empty())
    reader.result.error = "Source and object file names are needed";
  else if (a.chip.empty())
    reader.result.error = "No chip given (/CHIP=)";
  else
    reader.result.ok = true;
  return reader.result;
}

}  // namespace crucible
