// The make file (BuildScript): its lines, their kinds and the dependency lists of rules.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ferrule {

// The longest line the builder takes, line feed included; a longer line is
// an error rather than being cut into two commands.
inline constexpr std::size_t kMaxScriptLine = 511;

enum class ScriptRead { kLine, kEnd, kTooLong };

// Reads one line without its line end (LF or CR LF).
ScriptRead ReadScriptLine(std::FILE* file, std::string& line);

enum class LineKind { kComment, kControl, kRule, kCommand };
LineKind ClassifyLine(std::string_view line);

// A control line ":CheckBreak" (any case over the ten letters after the colon).
bool IsCheckBreak(std::string_view line);

// The target of a rule line: the text before " : ", trimmed, not unquoted.
std::string RuleTarget(std::string_view line);
// The text of a rule line behind " : ".
std::string_view RuleDependencyText(std::string_view line);

// Adds the quoted names of one line of a dependency list to `names`. Returns
// true when a "/" continues the list on the next line.
bool ParseDependencyText(std::string_view text, std::vector<std::string>& names);

}  // namespace ferrule
