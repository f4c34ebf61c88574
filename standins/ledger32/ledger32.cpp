// Stand-in for the project library Ledger32: the information block and the
// image layout of the two formats the IDE asks for (0x00EE0004 for OTP files,
// 0x00EE0005 for target images).
#include <cstdint>
#include <cstring>

namespace {

struct Format {
  std::uint32_t id;
  const char* title;  // the start of the information block
  std::uint32_t imageAddress, imageLength, optionAddress, optionLength, idAddress, idLength;
};

// The target image's block is 42 bytes, so its first image byte stands at file offset 55.
constexpr std::uint16_t kInfoSize = 42;

constexpr Format kFormats[] = {
    {0x00EE0004, "VK OTP IMAGE", 0x0000, 0x4000, 0x8000, 4, 0x8010, 16},
    {0x00EE0005, "VK TARGET IMAGE", 0x0000, 0x4000, 0x8000, 4, 0x8010, 0},
};

const Format* Find(std::uint32_t id) {
  for (const Format& f : kFormats)
    if (f.id == id) return &f;
  return nullptr;
}

void PutLong(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint16_t GetInfoStructSize(std::uint32_t formatId) {
  return Find(formatId) ? kInfoSize : 0;
}

// Block: the title (16 bytes, zero-padded), the format id, the image address
// and length, the rest zero.
__attribute__((visibility("default"))) int GetInfoStruct(std::uint32_t formatId, void* buffer, std::uint16_t size) {
  const Format* f = Find(formatId);
  if (!f || size < kInfoSize) return 0;
  auto* b = static_cast<std::uint8_t*>(buffer);
  std::memset(b, 0, size);
  std::memcpy(b, f->title, std::strlen(f->title));
  PutLong(b + 16, f->id);
  PutLong(b + 20, f->imageAddress);
  PutLong(b + 24, f->imageLength);
  return 1;
}

// Fills 32-bit fields: 0 format id, 4 image address, 8 image length,
// 12 option address, 16 option length, 20 ID address, 24 ID length.
__attribute__((visibility("default"))) int GetOIDINFO(std::uint32_t formatId, void* info) {
  const Format* f = Find(formatId);
  if (!f) return 0;
  const std::uint32_t fields[7] = {f->id,           f->imageAddress, f->imageLength, f->optionAddress,
                                   f->optionLength, f->idAddress,    f->idLength};
  std::memcpy(info, fields, sizeof fields);
  return 1;
}

}  // extern "C"
