// Joins pieces of text into one string with a single allocation: the lines of
// C text are built of many pieces, and chained `+` would reallocate for each.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace brisbc {

inline void AppendJoined(std::string& out, std::initializer_list<std::string_view> pieces) {
  std::size_t size = out.size();
  for (std::string_view piece : pieces) size += piece.size();
  out.reserve(size);
  for (std::string_view piece : pieces) out.append(piece);
}

inline std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string out;
  AppendJoined(out, pieces);
  return out;
}

}  // namespace brisbc
