// The message layer's frames as a peer sends them: the bytes go through the
// frame reader in the pieces the first byte picks, as a socket may hand them
// over, and a complete body is decoded.
#include <algorithm>
#include <cstdint>
#include <span>

#include "msg_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plat::msg::wire::FrameReader;
  (void)plat::msg::wire::DecodeBody({data, size});
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{data[0]} + 1;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  FrameReader reader;
  FrameReader::Status status = FrameReader::Status::kPartial;
  while (status == FrameReader::Status::kPartial && !rest.empty()) {
    std::span<const std::uint8_t> chunk = rest.first(std::min(piece, rest.size()));
    const std::size_t offered = chunk.size();
    status = reader.ReadFrom(chunk);
    rest = rest.subspan(offered - chunk.size());
  }
  if (status == FrameReader::Status::kDone) (void)plat::msg::wire::DecodeBody(reader.Body());
  return 0;
}
