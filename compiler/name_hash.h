// The hash of the compiler's look-up tables of names.
#pragma once
#include <cstddef>
#include <string_view>

namespace brisbc {

// Names are short: an inline FNV-1a costs less than the library's hash call.
// Transparent, so a table keyed by std::string is asked with a view.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
  }
};

}  // namespace brisbc
