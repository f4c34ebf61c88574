// WordSet: a few fixed words, asked whether a name is one of them whatever its case.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace brisbc {

// Asked for every name a program declares: a name for which no word has both
// its length and its first letter is passed over without a comparison.
template <std::size_t N>
struct WordSet {
  std::array<std::string_view, N> words;
  std::array<std::uint32_t, 16> letters{};  // by length: the first letters of the words that long
  constexpr explicit WordSet(const std::array<std::string_view, N>& all) : words(all) {
    for (std::string_view w : words) letters.at(w.size()) |= std::uint32_t{1} << (w[0] - 'a');
  }
  bool Holds(std::string_view name) const {
    if (name.size() >= letters.size()) return false;
    const std::uint32_t firsts = letters[name.size()];
    if (firsts == 0) return false;  // the empty name too
    const unsigned first = (static_cast<unsigned char>(name[0]) | 0x20u) - 'a';  // a letter's lower case
    if (first >= 26 || !(firsts >> first & 1)) return false;
    for (std::string_view w : words)
      if (w.size() == name.size() && plat::EqualsNoCase(name, w)) return true;
    return false;
  }
};

}  // namespace brisbc
