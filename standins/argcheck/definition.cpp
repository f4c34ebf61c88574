/*
 * Parses the catalog's argument definition text into DefinitionItems for fit.cpp to match against.
 * ReadDefinition splits the text at commas outside brackets and braces. ReadItem sorts each piece
 * by its first character into a bracketed item (a choice or a formatter list), a braced value, a
 * value with a flag spec after its name, or a plain word. Only the item kind, the backslash limits
 * and the formatter entries are kept. Choice words and value names are checked for shape and then
 * dropped, and any piece that fails makes the whole definition unreadable.
 */
#include "definition.h"

#include <algorithm>

#include "platform/text.h"
#include "text_scan.h"

namespace argcheck {
namespace {

bool IsWord(std::string_view text) {
  // A word is non-empty and holds no blank and no delimiter of the definition grammar, so a stray
  // bracket, "#" or comma inside a piece fails here.
  return !text.empty() && text.find_first_of(" \t[]{}|#,") == std::string_view::npos;
}

// Drops the first and last character. Callers pass only text that starts and ends with a bracket
// or brace, so it has at least two characters.
std::string_view Inside(std::string_view text) { return text.substr(1, text.size() - 2); }

// entry = TYPE [ "{" "\" COUNT {"\" COUNT} "}" ] | "%" NAME OPERAND
std::optional<FormatterEntry> ReadFormatterEntry(std::string_view text) {
  const std::size_t blank = text.find_first_of(" \t");
  FormatterEntry entry;
  const std::string_view name = text.substr(0, blank);
  if (!IsWord(name)) return std::nullopt;
  entry.name = std::string(name);
  // Whatever follows the first blank: braces with counts, an operand type, or nothing for a bare
  // type name.
  const std::string_view rest = blank == std::string_view::npos ? "" : TrimBlanks(text.substr(blank));
  if (rest.starts_with('{')) {
    if (!rest.ends_with('}')) return std::nullopt;
    // The limit is the number of backslashes in the braces, so "STRING {\LEN\START\STEP}" allows
    // three backslash parameters.
    entry.backslashLimit = static_cast<int>(std::count(rest.begin(), rest.end(), '\\'));
  } else if (!rest.empty()) {
    if (!IsWord(rest)) return std::nullopt;
    entry.operand = std::string(rest);
  }
  // A repeat item carries its count after a backslash.
  if (plat::EqualsNoCase(entry.name, "%REP")) entry.backslashLimit = 1;
  return entry;
}

// choice = "[" WORD "|" WORD {"|" WORD} "]" ; list = "[" entry {"#" entry} "]"
std::optional<DefinitionItem> ReadBracketedItem(std::string_view text) {
  DefinitionItem item;
  const std::string_view inner = Inside(text);
  // Any "|" makes the item a choice, even if "#" also appears. Only the kind matters when fitting.
  if (inner.find('|') != std::string_view::npos) {
    item.kind = DefinitionItem::Kind::kChoice;
    for (std::string_view choice : SplitTrimmed(inner, '|')) {
      if (!IsWord(choice)) return std::nullopt;
    }
    return item;
  }
  item.kind = DefinitionItem::Kind::kFormatterList;
  // Every "#" piece must be a valid entry, so the empty entry in "[INT ## STRING]" makes the
  // definition unreadable.
  for (std::string_view piece : SplitTrimmed(inner, '#')) {
    std::optional<FormatterEntry> entry = ReadFormatterEntry(piece);
    if (!entry) return std::nullopt;
    item.entries.push_back(std::move(*entry));
  }
  return item;
}

// braced = "{" NAME [ "{" FLAG "}" ] "}"
std::optional<DefinitionItem> ReadBracedItem(std::string_view text) {
  const std::string_view inner = TrimBlanks(Inside(text));
  const std::size_t brace = inner.find('{');
  DefinitionItem item;
  // "{NAME}" without inner braces is a plain value with limit 0.
  if (brace == std::string_view::npos) return IsWord(inner) ? std::optional(item) : std::nullopt;
  if (!IsWord(TrimBlanks(inner.substr(0, brace))) || !inner.ends_with('}')) return std::nullopt;
  // The inner braces are not counted, so "{ADDR{\W\B}}" still allows only one backslash parameter.
  item.backslashLimit = 1;
  return item;
}

std::optional<DefinitionItem> ReadItem(std::string_view text) {
  // A bracketed or braced piece must end with its own closer, or it cannot be read.
  if (text.starts_with('[')) return text.ends_with(']') ? ReadBracketedItem(text) : std::nullopt;
  if (text.starts_with('{')) return text.ends_with('}') ? ReadBracedItem(text) : std::nullopt;
  // A value with its flag spec written straight after the name: "PIN{\FLAG}".
  if (const std::size_t brace = text.find('{'); brace != std::string_view::npos) {
    if (!text.ends_with('}') || !IsWord(TrimBlanks(text.substr(0, brace)))) return std::nullopt;
    DefinitionItem item;
    item.backslashLimit = 1;
    return item;
  }
  // A plain value such as "PIN" or "INT" with limit 0. The name itself does not constrain the
  // argument's type.
  if (!IsWord(text)) return std::nullopt;
  return DefinitionItem{};
}

}  // namespace

// definition = [item {"," item}]
std::optional<std::vector<DefinitionItem>> ReadDefinition(std::string_view text) {
  std::vector<DefinitionItem> items;
  // A blank definition is readable with no items, so only a call without arguments fits it.
  if (TrimBlanks(text).empty()) return items;
  // Commas inside brackets and braces belong to their item. Unpaired brackets make the definition
  // unreadable.
  const auto pieces = SplitOutsideBrackets(text, ',');
  if (!pieces) return std::nullopt;
  for (std::string_view piece : *pieces) {
    std::optional<DefinitionItem> item = ReadItem(piece);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace argcheck
