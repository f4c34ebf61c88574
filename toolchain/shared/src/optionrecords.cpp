/*
 * Splits a socket block's body into its three leading fields and a view of its option bytes.
 */
#include "toolshared/optionrecords.h"

namespace toolshared {

std::optional<SocketBlock> ParseSocketBlock(std::span<const std::uint8_t> body) {
  if (body.size() < kSocketOptionsOffset) return std::nullopt;
  const std::size_t count = body[kSocketCountOffset] | (body[kSocketCountOffset + 1] << 8);
  // A 14-byte body with count 3 gives the options at bytes 11 to 13, while count 4 gives nothing;
  // the span points into body.
  if (count > body.size() - kSocketOptionsOffset) return std::nullopt;
  return SocketBlock{body[0], body[1], body[2], body.subspan(kSocketOptionsOffset, count)};
}

}  // namespace toolshared
