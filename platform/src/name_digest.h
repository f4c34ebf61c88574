// The 64-bit digest (FNV-1a) of a name or path, for a record's name or a
// file's mark that stands for it in a short, fixed space.
#pragma once
#include <cstdint>
#include <string_view>

namespace plat::detail {

inline std::uint64_t NameDigest(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

}  // namespace plat::detail
