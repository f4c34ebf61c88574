/*
 * Picks quoted names off the end of a command line without copying them; the views point into
 * text.
 */
#include "toolshared/quotednames.h"

namespace toolshared {

std::optional<std::vector<std::string_view>> LastQuotedNames(std::string_view text, std::size_t count) {
  std::vector<std::size_t> quotes;
  // Quote positions are gathered from the end, so they fall in descending order, and the scan
  // stops once 2 x count are found.
  for (std::size_t i = text.size(); i-- > 0 && quotes.size() < 2 * count;)
    if (text[i] == '"') quotes.push_back(i);
  if (quotes.size() < 2 * count) return std::nullopt;
  std::vector<std::string_view> names;
  // Pairs are taken from the leftmost one found onward: for x "a" "b" with count 2 the names are
  // a, then b; a count of 0 gives an empty list.
  for (std::size_t k = 2 * count; k >= 2; k -= 2) {
    const std::size_t open = quotes[k - 1], close = quotes[k - 2];
    names.push_back(text.substr(open + 1, close - open - 1));
  }
  return names;
}

}  // namespace toolshared
