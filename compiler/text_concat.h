// Concatenates pieces of text with one allocation at most: the lines of C
// text are built of many pieces, and chained `+` would reallocate for each.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace brisbc {

inline void AppendAll(std::string& out, std::initializer_list<std::string_view> pieces) {
  std::size_t at = out.size();
  std::size_t size = at;
  for (std::string_view piece : pieces) size += piece.size();
  out.resize(size);
  for (std::string_view piece : pieces) at += piece.copy(out.data() + at, piece.size());
}

inline std::string Concatenated(std::initializer_list<std::string_view> pieces) {
  std::string out;
  AppendAll(out, pieces);
  return out;
}

}  // namespace brisbc
