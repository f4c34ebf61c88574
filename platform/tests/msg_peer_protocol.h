// What the test peer program understands; shared by the peer and the tests.
#pragma once
#include <cstdint>
#include <vector>

namespace peer {

constexpr std::uint32_t kReady = 0x510;    // peer -> test, wParam: the peer's handle
constexpr std::uint32_t kEcho = 0x500;     // returns Echo(wParam, lParam)
constexpr std::uint32_t kBounce = 0x501;   // wParam n: sends kBounce n-1 back, returns its result + 1
constexpr std::uint32_t kCross = 0x502;    // sends wParam bytes to the test at once; posts kCrossDone
constexpr std::uint32_t kDie = 0x503;      // ends the peer without an answer
constexpr std::uint32_t kQuit = 0x504;
constexpr std::uint32_t kCrossDone = 0x511;  // peer -> test, wParam: the result of its send

constexpr std::uint32_t Echo(std::uint32_t wParam, std::uint32_t lParam) { return wParam * 3 + lParam; }

// A WM_COPYDATA's answer: FNV-1a over the data word (little-endian) and the bytes.
inline std::uint32_t Digest(std::uint32_t dataWord, const std::vector<std::uint8_t>& data) {
  std::uint32_t h = 2166136261u;
  const auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 16777619u; };
  for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(dataWord >> (8 * i)));
  for (const std::uint8_t b : data) mix(b);
  return h;
}

inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> v(size);
  for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 9));
  return v;
}

}  // namespace peer
