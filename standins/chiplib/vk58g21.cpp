// Stand-in for the VK58G21 conversion library: the chip's four option bytes
// become their complements in the OTP file.
#include <cstdint>

namespace {
constexpr int kOptionLength = 4;
}

extern "C" {

__attribute__((visibility("default"))) int MaskToOTP(const unsigned char* bodyOption, unsigned char* output) {
  for (int i = 0; i < kOptionLength; ++i) output[i] = static_cast<unsigned char>(~bodyOption[i]);
  return 1;
}

__attribute__((visibility("default"))) std::uint16_t KGetInfoStructSize(std::uint32_t) { return 0; }

__attribute__((visibility("default"))) int KGetInfoStruct(std::uint32_t, void*, std::uint16_t) { return 0; }

}  // extern "C"
