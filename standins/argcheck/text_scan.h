// Small scanners shared by the readers of the type text and the definition.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace argcheck {

std::string_view TrimBlanks(std::string_view text);

// Splits at every `separator` outside "[...]" and "{...}"; nothing when the
// brackets or braces do not pair.
std::optional<std::vector<std::string_view>> SplitOutsideBrackets(std::string_view text, char separator);

// Splits at every `separator`, pieces trimmed of blanks.
std::vector<std::string_view> SplitTrimmed(std::string_view text, char separator);

// The blank-separated words of a text.
std::vector<std::string_view> Words(std::string_view text);

}  // namespace argcheck
