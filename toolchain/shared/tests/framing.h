// Test helpers: records framed by hand the way the file layout gives them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace toolshared::test {

using Bytes = std::vector<std::uint8_t>;

// type, length (body + 1) low byte first, body, byte that zeroes the sum.
inline Bytes Framed(std::uint8_t type, const Bytes& body) {
  Bytes r{type, static_cast<std::uint8_t>((body.size() + 1) & 0xFF), static_cast<std::uint8_t>((body.size() + 1) >> 8)};
  r.insert(r.end(), body.begin(), body.end());
  unsigned sum = 0;
  for (std::uint8_t b : r) sum += b;
  r.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  return r;
}

inline Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes FileBytes(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  Bytes out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

inline std::FILE* FileWith(const Bytes& bytes) {
  std::FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

}  // namespace toolshared::test
