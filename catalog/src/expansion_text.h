// Text helpers of the bus, System and option expansions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/string_parser.h"

namespace catalog {

inline bool Holds(std::u16string_view text, char16_t c) { return text.find(c) != std::u16string_view::npos; }
inline bool IsBracketed(std::u16string_view text) { return Holds(text, u'[') && Holds(text, u']'); }

// The argument at a position counted from 0; null when the call has none there.
inline const std::u16string* ArgumentAt(const std::vector<std::u16string>& arguments, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(arguments.size())) return nullptr;
  return &arguments[static_cast<std::size_t>(index)];
}

// Removes `front` characters from the start and `back` characters from the end.
inline std::u16string TrimEnds(std::u16string_view text, std::u16string_view front, std::u16string_view back) {
  const auto first = text.find_first_not_of(front);
  if (first == std::u16string_view::npos) return {};
  text.remove_prefix(first);
  const auto last = text.find_last_not_of(back);
  return last == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, last + 1));
}

// The catalog's list split, with the quote character (0 for none) and quote keeping chosen.
inline std::vector<std::u16string> SplitItems(std::u16string_view text, char16_t delimiter, char16_t quote,
                                              bool keepQuotes = false) {
  ParserOptions options = CatalogListOptions(delimiter);
  options.quote = quote;
  options.keepQuotes = keepQuotes ? 1 : 0;
  return SplitText(text, options);
}

}  // namespace catalog
