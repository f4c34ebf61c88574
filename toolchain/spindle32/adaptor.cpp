/*
 * Carries frames to the emulator's USB adaptor over an AdaptorChannel. Each send opens the adaptor
 * under the device lock. Without kKeepOpen in the command word, or when the write fails, it closes
 * the adaptor and releases the lock straight away. A successful keep-open send leaves both held
 * for ReceiveAdaptorReply, which releases them on every path. The frame builders produce the exact
 * bytes, and SendAdaptorCommand and SendAdaptorBlock return 0 without opening anything when a
 * frame does not fit.
 */
#include "adaptor.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "device_lock.h"
#include "messages.h"
#include "timings.h"

namespace spindle {

std::unique_ptr<AdaptorChannel> MakeFtdiChannel();

namespace {

constexpr std::uint16_t kLongCommand = 0x1D;

// The channel is created on first use, so the FTDI backend is built only when no channel has been
// set. SetAdaptorChannel replaces this same pointer.
std::unique_ptr<AdaptorChannel>& Channel() {
  static std::unique_ptr<AdaptorChannel> channel;
  if (!channel) channel = MakeFtdiChannel();
  return channel;
}

bool OpenAdaptor() {
  // The lock is taken before opening and given back when the open fails, so a failed open leaves
  // the lock free.
  if (!AcquireDeviceLock()) return false;
  if (Channel()->Open(kAdaptorDescription)) return true;
  ReleaseDeviceLock();
  return false;
}

void ReleaseAdaptor(bool close) {
  if (close) Channel()->Close();
  ReleaseDeviceLock();
}

void PutHeader(std::vector<std::uint8_t>& frame, std::uint16_t command, std::uint16_t parameter) {
  // The length covers the whole frame, header included: a command with two data bytes gives a
  // 7-byte frame and the header bytes 07 00. Only the low byte of the command goes out, so the
  // kKeepOpen bit never reaches the adaptor.
  const auto length = static_cast<std::uint16_t>(frame.size());
  frame[0] = static_cast<std::uint8_t>(length);
  frame[1] = static_cast<std::uint8_t>(length >> 8);
  frame[2] = static_cast<std::uint8_t>(command);
  frame[3] = static_cast<std::uint8_t>(parameter);
  frame[4] = static_cast<std::uint8_t>(parameter >> 8);
}

// Sends one frame; without the keep-open flag the adaptor closes behind it.
int Send(std::uint16_t command, const std::vector<std::uint8_t>& frame) {
  if (!OpenAdaptor()) return 0;
  const bool written = Channel()->Write(frame);
  if (!written) ShowMessage("Unable to write to USB device!");
  // A failed write closes even a keep-open command, so Exchange returns 0 with the lock already
  // released.
  if (!written || (command & kKeepOpen) == 0) {
    // Only the plain 1DH command word gets the pause before closing. A keep-open 1DH whose write
    // fails closes without it.
    if (command == kLongCommand) std::this_thread::sleep_for(SpindleTimings().longCommand);
    ReleaseAdaptor(true);
  }
  return written ? 1 : 0;
}

}  // namespace

void SetAdaptorChannel(std::unique_ptr<AdaptorChannel> channel) {
  // Passing nullptr installs a fresh FTDI channel and drops the old one.
  Channel() = channel ? std::move(channel) : MakeFtdiChannel();
}

std::vector<std::uint8_t> ShortFrame(std::uint16_t command) {
  // The length 3 counts these three bytes. The frame has no parameter.
  std::vector<std::uint8_t> frame = {3, 0, static_cast<std::uint8_t>(command)};
  return frame;
}

std::optional<std::vector<std::uint8_t>> CommandFrame(std::uint16_t command, std::uint16_t parameter,
                                                      std::span<const std::uint8_t> data) {
  // 251 data bytes plus the 5-byte header make at most 256.
  if (data.size() > kMaxCommandData) return std::nullopt;
  std::vector<std::uint8_t> frame(5 + data.size());
  PutHeader(frame, command, parameter);
  std::copy(data.begin(), data.end(), frame.begin() + 5);
  return frame;
}

std::optional<std::vector<std::uint8_t>> BlockFrame(std::uint16_t command, std::uint16_t parameter, std::uint8_t count,
                                                    std::size_t multiplier, const std::uint8_t* data) {
  const std::uint8_t code = static_cast<std::uint8_t>(command);
  // Only these two command codes, compared by their low byte, carry the count byte before the
  // data.
  const bool countInFront = code == 0x1C || code == 0x1E;
  const std::size_t bytes = static_cast<std::size_t>(count) * multiplier;
  const std::size_t size = 5 + (countInFront ? 1 : 0) + bytes;
  // The whole frame must fit the 16-bit length. A count of 255 with multiplier 256 gives 5 + 65280
  // = 65285 and fits, while multiplier 257 gives 5 + 65535 = 65540 and is refused.
  if (size > kMaxFrame) return std::nullopt;
  std::vector<std::uint8_t> frame(size);
  PutHeader(frame, command, parameter);
  std::size_t at = 5;
  if (countInFront) frame[at++] = count;
  // Nothing is copied when there are no data bytes, so data may then be null.
  if (bytes > 0) std::memcpy(frame.data() + at, data, bytes);
  return frame;
}

int SendAdaptorShort(std::uint16_t command) { return Send(command, ShortFrame(command)); }

int SendAdaptorCommand(std::uint16_t command, std::uint16_t parameter, std::span<const std::uint8_t> data) {
  const auto frame = CommandFrame(command, parameter, data);
  return frame ? Send(command, *frame) : 0;
}

int SendAdaptorBlock(std::uint16_t command, std::uint16_t parameter, std::uint8_t count, std::size_t multiplier,
                     const std::uint8_t* data) {
  const auto frame = BlockFrame(command, parameter, count, multiplier, data);
  return frame ? Send(command, *frame) : 0;
}

int ReceiveAdaptorReply(std::uint8_t code, std::size_t n, std::uint8_t* destination, int timeoutMs) {
  // The reply is read in pieces of at most kReplyPiece bytes, and each piece must arrive whole
  // within the time-out.
  const std::size_t total = n + kReplyHeader;
  std::vector<std::uint8_t> piece(std::min(total, kReplyPiece));
  std::size_t done = 0;
  int result = 1;
  while (done < total) {
    const std::size_t want = std::min(total - done, kReplyPiece);
    Channel()->SetTimeouts(timeoutMs, 0);
    std::size_t got = 0;
    // A piece that comes back short counts as a failure.
    if (!Channel()->Read(piece.data(), want, got) || got < want) {
      result = 0;
      break;
    }
    std::size_t from = 0;
    if (done == 0) {
      // Only the first piece carries the header, and its third byte must be the expected code.
      if (piece[2] != code) {
        result = 0;
        break;
      }
      from = kReplyHeader;
    }
    // Later pieces land at done - 3 because the header used three bytes of the first piece. With n
    // = 5000, the first 4096-byte piece puts 4093 bytes at destination, and the next 907 bytes go
    // to destination + 4093.
    std::memcpy(destination + (done == 0 ? 0 : done - kReplyHeader), piece.data() + from, want - from);
    done += want;
  }
  // The adaptor and lock are released whether the reply succeeded or not.
  ReleaseAdaptor(true);
  return result;
}

int Exchange(std::uint16_t command, std::uint16_t parameter, std::span<const std::uint8_t> data, std::uint8_t code,
             std::size_t n, std::uint8_t* destination) {
  // When the send fails, Send has already released the adaptor, so no reply is read.
  if (SendAdaptorCommand(command | kKeepOpen, parameter, data) == 0) return 0;
  return ReceiveAdaptorReply(code, n, destination);
}

int ExchangeShort(std::uint16_t command, std::uint8_t code, std::size_t n, std::uint8_t* destination) {
  if (SendAdaptorShort(command | kKeepOpen) == 0) return 0;
  return ReceiveAdaptorReply(code, n, destination);
}

}  // namespace spindle
