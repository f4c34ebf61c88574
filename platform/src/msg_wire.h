// The wire form of one message between endpoints: a length-prefixed frame
// per connection (one request, then for a send one reply). Sizes are checked
// before anything is buffered, so a malformed peer is dropped, not trusted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include "platform/message.h"

namespace plat::msg::wire {

constexpr std::uint32_t kMagic = 0x314D5642;  // "BVM1"
constexpr std::size_t kPrefixSize = 8;        // magic, body length
constexpr std::size_t kRequestFixed = 24;     // body of a request without its data
constexpr std::size_t kReplySize = 8;
constexpr std::size_t kMaxData = 8u << 20;

enum class Kind : std::uint8_t { kSend = 1, kPost = 2, kReply = 3 };

struct Frame {
  Kind kind = Kind::kSend;
  Message message;           // requests
  std::uint32_t result = 0;  // replies
};

std::vector<std::uint8_t> EncodeRequest(Kind kind, const Message& m);
std::vector<std::uint8_t> EncodeReply(std::uint32_t result);
// Decodes a whole body (the bytes after the prefix); nullopt when malformed.
std::optional<Frame> DecodeBody(std::span<const std::uint8_t> body);

// Collects one frame from a non-blocking socket, never reading past it.
class FrameReader {
 public:
  enum class Status { kPartial, kDone, kBad, kClosed };
  Status ReadFrom(int fd);
  // The same over bytes already in memory: takes from the front of `bytes`
  // what the frame still wants; kPartial once they run out.
  Status ReadFrom(std::span<const std::uint8_t>& bytes);
  std::span<const std::uint8_t> Body() const;

 private:
  static constexpr std::size_t kReadPiece = 64 * 1024;
  template <class Receive>
  Status Collect(Receive receive);
  std::size_t Wanted() const;
  std::vector<std::uint8_t> buf_;  // the frame's bytes so far, then room for the next read
  std::size_t filled_ = 0;
  std::size_t bodySize_ = 0;
  bool havePrefix_ = false;
};

}  // namespace plat::msg::wire
