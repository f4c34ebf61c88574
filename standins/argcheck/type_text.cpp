/*
 * Parses the compiler's argument type text into Arguments made of TypeItems. ReadTypeText splits
 * at top-level commas. ReadArgument tells a plain item from a bracketed group and splits the group
 * flat at its commas. ReadItem reads each item's words: an optional formatter, a tag with an
 * optional '*', and an optional backslash pattern. A failure anywhere yields nothing for the whole
 * text, which CheckParameter reports as the wrong format.
 */
#include "type_text.h"

#include "text_scan.h"

namespace argcheck {
namespace {

std::optional<Tag> TagOfWord(std::string_view word) {
  // Tags are matched with exact case, so "int" is the wrong format, though definitions are
  // compared without case.
  if (word == "INT") return Tag::kInt;
  if (word == "FLOAT") return Tag::kFloat;
  if (word == "STRING") return Tag::kString;
  if (word == "ARRAY") return Tag::kArray;
  if (word == "LABEL") return Tag::kLabel;
  return std::nullopt;
}

// item = [formatter] TAG["*"] [PATTERN]; formatter = "?" | "%WORD" ["?"]
std::optional<TypeItem> ReadItem(std::string_view text, bool formatterAllowed) {
  const std::vector<std::string_view> words = Words(text);
  std::size_t at = 0;
  TypeItem item;
  if (formatterAllowed && at < words.size()) {
    // A lone '%' is not a formatter. It is then read as a tag and fails as unknown.
    if (words[at].size() > 1 && words[at].front() == '%') {
      item.formatter = std::string(words[at++]);
    }
    // A "?" may stand alone or follow the formatter word, as in "%HEX4 ? INT*".
    if (at < words.size() && words[at] == "?") {
      item.question = true;
      ++at;
    }
  }
  // A formatter with no tag after it, as in "[%DEC ]", is the wrong format.
  if (at == words.size()) return std::nullopt;
  std::string_view tagWord = words[at++];
  if (tagWord.ends_with('*')) {
    tagWord.remove_suffix(1);
  } else {
    // A tag without '*' marks a constant, which lets a STRING pass through an INT entry.
    item.constant = true;
  }
  const std::optional<Tag> tag = TagOfWord(tagWord);
  if (!tag) return std::nullopt;
  item.tag = *tag;
  if (at < words.size()) {
    const std::string_view pattern = words[at++];
    // Only these two exact patterns are accepted. "\%n3%", or "\%n2%" alone, is the wrong format.
    if (pattern == "\\%n1%") {
      item.backslashCount = 1;
    } else if (pattern == "\\%n1%\\%n2%") {
      item.backslashCount = 2;
    } else {
      return std::nullopt;
    }
  }
  // Any word after the pattern, as in "INT* \%n1% x", is the wrong format.
  if (at != words.size()) return std::nullopt;
  return item;
}

// argument = item | "[" item {"," item} "]"
std::optional<Argument> ReadArgument(std::string_view text) {
  Argument argument;
  if (!text.starts_with('[')) {
    // Formatters are refused outside a group, so a plain "%DEC INT" fails as an unknown tag.
    std::optional<TypeItem> item = ReadItem(text, false);
    if (!item) return std::nullopt;
    argument.items.push_back(std::move(*item));
    return argument;
  }
  // Catches text after the closing bracket, such as "[INT ] INT".
  if (!text.ends_with(']')) return std::nullopt;  // text after the group
  argument.bracketed = true;
  // The split is flat. A nested "[INT ]" becomes the words "[INT" and "]" and fails as an unknown
  // tag. An empty group or a trailing comma gives an empty item, which fails.
  for (std::string_view piece : SplitTrimmed(text.substr(1, text.size() - 2), ',')) {
    std::optional<TypeItem> item = ReadItem(piece, true);
    if (!item) return std::nullopt;
    argument.items.push_back(std::move(*item));
  }
  return argument;
}

}  // namespace

// typeText = [argument {"," argument}]
std::optional<std::vector<Argument>> ReadTypeText(std::string_view text) {
  std::vector<Argument> arguments;
  // A blank text is a call without arguments, not an error.
  if (TrimBlanks(text).empty()) return arguments;
  const auto pieces = SplitOutsideBrackets(text, ',');
  if (!pieces) return std::nullopt;
  for (std::string_view piece : *pieces) {
    std::optional<Argument> argument = ReadArgument(piece);
    if (!argument) return std::nullopt;
    arguments.push_back(std::move(*argument));
  }
  return arguments;
}

}  // namespace argcheck
