/*
 * Splits a make file into lines and reads the parts of each one. ReadScriptLine gives one line or
 * flags it as too long, and ClassifyLine sorts it by its first character or by the rule mark. For
 * rule lines, RuleTarget and RuleDependencyText split off the target and the dependency text, and
 * ParseDependencyText collects the quoted names; ParseDependencyText is called again on each
 * following line while it reports a continuation.
 */
#include "build_script.h"

#include <cctype>

#include "platform/lines.h"
#include "platform/text.h"

namespace ferrule {
namespace {

// Blanks on both sides belong to the mark, so "a.obj: x" is a command, not a rule.
constexpr std::string_view kRuleMark = " : ";
constexpr std::string_view kCheckBreak = "CheckBreak";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ScriptRead ReadScriptLine(std::FILE* file, std::string& line) {
  if (!plat::ReadLine(file, line)) return ScriptRead::kEnd;
  // The +1 counts the line end that ReadLine strips, so 510 characters pass and 511 give kTooLong.
  return line.size() + 1 > kMaxScriptLine ? ScriptRead::kTooLong : ScriptRead::kLine;
}

LineKind ClassifyLine(std::string_view line) {
  if (!line.empty() && line.front() == '#') return LineKind::kComment;
  if (!line.empty() && line.front() == ':') return LineKind::kControl;
  if (line.find(kRuleMark) != std::string_view::npos) return LineKind::kRule;
  return LineKind::kCommand;
}

bool IsCheckBreak(std::string_view line) {
  if (line.size() < 1 + kCheckBreak.size()) return false;
  // Only the ten letters after the first character are compared, so the caller must pass a control
  // line; any text after them is allowed.
  return plat::EqualsNoCase(line.substr(1, kCheckBreak.size()), kCheckBreak);
}

std::string RuleTarget(std::string_view line) {
  std::string_view target = line.substr(0, line.find(kRuleMark));
  while (!target.empty() && (IsBlank(target.front()) || target.front() == '\n')) target.remove_prefix(1);
  while (!target.empty() && std::isspace(static_cast<unsigned char>(target.back()))) target.remove_suffix(1);
  return std::string(target);
}

std::string_view RuleDependencyText(std::string_view line) {
  // Meant only for rule lines, which hold the mark.
  return line.substr(line.find(kRuleMark) + kRuleMark.size());
}

bool ParseDependencyText(std::string_view text, std::vector<std::string>& names) {
  std::string name;  // unquoted characters gathered so far go in front of the next quoted name
  bool inQuotes = false;
  bool afterBlank = true;  // the start of the text counts as after a blank
  for (char c : text) {
    // Tabs and line feeds are dropped even inside quotes, but they still count as blanks for a
    // following slash.
    if (c == '\t' || c == '\n') {
      afterBlank = true;
      continue;
    }
    if (inQuotes) {
      if (c == '"') {
        names.push_back(name);
        name.clear();
        inQuotes = false;
      } else {
        name += c;
      }
      afterBlank = false;
      continue;
    }
    if (c == '"') {
      inQuotes = true;
    } else if (c == '/' && afterBlank) {
      return true;  // what stands behind the mark is ignored; an open name is dropped
    } else if (c != ' ') {
      name += c;
    }
    afterBlank = c == ' ';
  }
  return false;
}

}  // namespace ferrule
