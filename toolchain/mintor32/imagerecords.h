// The records that the MTP and the OTP file share: information, image,
// option and data records (65H: a 32-bit load address, then the bytes) and
// the trailer.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "inputs.h"
#include "ledger.h"

namespace mintor {

inline constexpr std::size_t kMaxLoadBytes = 0xC000;  // bytes of one 65H record
inline constexpr std::size_t kMaxImageRecords = 5;
inline constexpr std::uint32_t kMemoryAddress = 0x80000000;
inline constexpr std::uint32_t kVoiceAddress = 0x90000;

// Writes the records of one image file; every method gives 0 or a message
// number with the error line set (a failed write is C0006 with the output).
class ImageRecordWriter {
 public:
  ImageRecordWriter(std::FILE* file, std::string output, std::string& errorLine)
      : file_(file), output_(std::move(output)), errorLine_(errorLine) {}

  // C0H when the format has an information block, the format's layout
  // (C0012 when the project library does not know it), the image records.
  int Head(std::uint32_t formatId, const TaskImage& task, OidInfo& oid);
  // The task image from the format's image address, zero past its end.
  int Image(const OidInfo& oid, const TaskImage& task);
  int Load(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // Consecutive 65H records of at most kMaxLoadBytes from `address` on.
  int LoadSplit(std::uint32_t address, std::span<const std::uint8_t> bytes, std::size_t maxRecords);
  int Trailer(std::uint16_t cfgVersion);

 private:
  int Information(std::uint32_t formatId);
  int Record(std::uint8_t type, std::span<const std::uint8_t> body);

  std::FILE* file_;
  std::string output_;
  std::string& errorLine_;
};

// Each odd position's non-zero byte moves up to the next position; one at
// the last position is cleared.
std::vector<std::uint8_t> MoveOddBytes(std::vector<std::uint8_t> data);

// The first ten user-data bytes as five pairs (a, b) -> (a | b.0 << 7, b >> 1 keeping bit 7).
std::array<std::uint8_t, 10> PackUserData(std::span<const std::uint8_t> userData);

}  // namespace mintor
