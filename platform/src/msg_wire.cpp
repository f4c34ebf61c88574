/*
 * Encodes and parses the frames that go over the endpoint sockets. Each frame is a prefix of two
 * 32-bit words, the magic value and the body length, followed by the body. A request body holds
 * the kind, a pad byte, the 16-bit target handle, the id, wParam, lParam, dataWord, the data
 * length and the data. A reply body holds the kind, three zero bytes and the result. FrameReader
 * builds up one frame at a time from a non-blocking socket or a byte span and checks the prefix
 * before it buffers the body, and DecodeBody parses the finished body.
 */
#include "msg_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

#include "platform/binio.h"

namespace plat::msg::wire {
namespace {

// Builds a new buffer with the magic value and the body length ahead of the body.
std::vector<std::uint8_t> WithPrefix(LeWriter& body) {
  LeWriter out;
  out.U32(kMagic);
  out.U32(static_cast<std::uint32_t>(body.Size()));
  out.Bytes(body.Data().data(), body.Size());
  return std::move(out.Data());
}

}  // namespace

std::vector<std::uint8_t> EncodeRequest(Kind kind, const Message& m) {
  LeWriter body;
  body.U8(static_cast<std::uint8_t>(kind));
  // A pad byte keeps the target handle on a two-byte boundary.
  body.U8(0);
  body.U16(m.to);
  body.U32(m.id);
  body.U32(m.wParam);
  body.U32(m.lParam);
  body.U32(m.dataWord);
  // SendCopyData keeps data within kMaxData, so the 32-bit length holds it.
  body.U32(static_cast<std::uint32_t>(m.data.size()));
  body.Bytes(m.data.data(), m.data.size());
  return WithPrefix(body);
}

std::vector<std::uint8_t> EncodeReply(std::uint32_t result) {
  LeWriter body;
  body.U8(static_cast<std::uint8_t>(Kind::kReply));
  body.Zeros(3);
  body.U32(result);
  return WithPrefix(body);
}

// A reply must be exactly kReplySize. A request's length field must match the bytes after the
// fixed part exactly, so both trailing and missing bytes are rejected.
std::optional<Frame> DecodeBody(std::span<const std::uint8_t> body) {
  LeReader in(body);
  Frame f;
  const std::uint8_t kind = in.U8();
  if (kind == static_cast<std::uint8_t>(Kind::kReply)) {
    if (body.size() != kReplySize) return std::nullopt;
    in.Skip(3);
    f.kind = Kind::kReply;
    f.result = in.U32();
    return f;
  }
  if (kind != static_cast<std::uint8_t>(Kind::kSend) && kind != static_cast<std::uint8_t>(Kind::kPost))
    return std::nullopt;
  if (body.size() < kRequestFixed) return std::nullopt;
  f.kind = static_cast<Kind>(kind);
  // Skips the pad byte.
  in.U8();
  f.message.to = in.U16();
  f.message.id = in.U32();
  f.message.wParam = in.U32();
  f.message.lParam = in.U32();
  f.message.dataWord = in.U32();
  const std::uint32_t size = in.U32();
  if (size != body.size() - kRequestFixed) return std::nullopt;
  f.message.data.resize(size);
  // Ok is checked as well, so a short read anywhere fails the whole decode.
  if (!in.Bytes(f.message.data.data(), size) || !in.Ok()) return std::nullopt;
  return f;
}

// Before the prefix is complete this counts the bytes the prefix still needs. After that it counts
// what the whole frame still needs, so with an 8-byte prefix, a 24-byte body and 10 bytes filled,
// it gives 22.
std::size_t FrameReader::Wanted() const {
  return havePrefix_ ? kPrefixSize + bodySize_ - filled_ : kPrefixSize - filled_;
}

// `receive(to, n)` reads up to n bytes as recv does: the count, 0 at the end,
// or -1 with errno set.
template <class Receive>
FrameReader::Status FrameReader::Collect(Receive receive) {
  for (;;) {
    const std::size_t want = Wanted();
    if (want == 0) return Status::kDone;
    // The buffer grows with what arrives, not with what the prefix claims; room
    // for a piece is made once, so a frame that trickles in a byte at a time
    // costs a byte's work per read.
    const std::size_t piece = std::min(want, kReadPiece);
    // The buffer grows only to hold the next piece, never to the size the prefix claims.
    if (buf_.size() < filled_ + piece) buf_.resize(filled_ + piece);
    const ssize_t n = receive(buf_.data() + filled_, piece);
    if (n > 0) filled_ += static_cast<std::size_t>(n);
    // A peer that closes mid-frame gives kClosed, the same as one that closes between frames.
    if (n == 0) return Status::kClosed;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? Status::kPartial : Status::kClosed;
    }
    // The prefix is checked as soon as it is complete, so a bad magic value or a length outside
    // the limits is refused before any body is read.
    if (!havePrefix_ && filled_ == kPrefixSize) {
      LeReader prefix(std::span<const std::uint8_t>(buf_).first(kPrefixSize));
      const std::uint32_t magic = prefix.U32();
      bodySize_ = prefix.U32();
      if (magic != kMagic || bodySize_ < kReplySize || bodySize_ > kRequestFixed + kMaxData)
        return Status::kBad;
      havePrefix_ = true;
    }
  }
}

FrameReader::Status FrameReader::ReadFrom(int fd) {
  // MSG_DONTWAIT makes an empty socket give EAGAIN, which Collect reports as kPartial.
  return Collect([fd](std::uint8_t* to, std::size_t size) { return recv(fd, to, size, MSG_DONTWAIT); });
}

FrameReader::Status FrameReader::ReadFrom(std::span<const std::uint8_t>& bytes) {
  // An empty span acts like a drained socket, so the reader returns kPartial and can be fed more
  // bytes later. Bytes taken are cut from the front of the caller's span.
  return Collect([&bytes](std::uint8_t* to, std::size_t size) -> ssize_t {
    if (bytes.empty()) {
      errno = EAGAIN;
      return -1;
    }
    const std::size_t n = std::min(size, bytes.size());
    std::memcpy(to, bytes.data(), n);
    bytes = bytes.subspan(n);
    return static_cast<ssize_t>(n);
  });
}

// Only valid after kDone, and it excludes the prefix.
std::span<const std::uint8_t> FrameReader::Body() const {
  return std::span<const std::uint8_t>(buf_).first(filled_).subspan(kPrefixSize);
}

}  // namespace plat::msg::wire
