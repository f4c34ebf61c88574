// Concatenates pieces of text with one allocation at most: the lines of C
// text are built of many pieces, and chained `+` would reallocate for each.
#pragma once
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace brisbc {

// Appends the pieces one by one; many are one character, which skip the general copy.
inline void AppendPieces(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (piece.size() == 1) out.push_back(piece[0]);
    else out.append(piece);
  }
}

// Appends the pieces after making room for all of them.
inline void AppendAll(std::string& out, std::initializer_list<std::string_view> pieces) {
  std::size_t size = out.size();
  for (std::string_view piece : pieces) size += piece.size();
  if (size > out.capacity()) out.reserve(size);
  AppendPieces(out, pieces);
}

// A whole number's decimal text, held without an allocation, as a piece.
class DecimalText {
 public:
  explicit DecimalText(std::int64_t value)
      : length_(static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_)) {}
  operator std::string_view() const { return {digits_, length_}; }

 private:
  char digits_[24];
  std::size_t length_;
};

inline std::string Concatenated(std::initializer_list<std::string_view> pieces) {
  std::string out;
  AppendAll(out, pieces);
  return out;
}

}  // namespace brisbc
