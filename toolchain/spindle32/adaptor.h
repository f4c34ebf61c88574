// The emulator's USB adaptor (port 2): request frames of a 16-bit length, a
// command byte, a 16-bit parameter and data; replies of n + 3 bytes whose
// third byte is the reply code. The adaptor is open for one exchange only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace spindle {

inline constexpr int kAdaptorPort = 2;
// In a command word: keep the adaptor open (and the device lock held) for the reply.
inline constexpr std::uint16_t kKeepOpen = 0x1000;
inline constexpr std::size_t kMaxCommandData = 251;
inline constexpr std::size_t kMaxFrame = 0xFFFF;
inline constexpr std::size_t kReplyHeader = 3;
inline constexpr std::size_t kReplyPiece = 4096;
inline constexpr int kReplyTimeoutMs = 1000;
inline constexpr const char* kAdaptorDescription = "Varnek USB ICE Adaptor";

inline constexpr std::uint16_t kSetBreakRegisterCommand = 0x30;

// The D2XX-like calls the transport makes: one backend over libftdi1, and the
// virtual emulator of the tests.
class AdaptorChannel {
 public:
  virtual ~AdaptorChannel() = default;
  virtual bool Open(const char* description) = 0;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Reads up to `count` bytes within the read time-out; `got` tells how many came.
  virtual bool Read(std::uint8_t* to, std::size_t count, std::size_t& got) = 0;
  virtual void SetTimeouts(int readMs, int writeMs) = 0;
  virtual void Close() = 0;
};

// The channel used from now on (nullptr: the libftdi1 adaptor).
void SetAdaptorChannel(std::unique_ptr<AdaptorChannel> channel);

// The frames, exactly as they go to the adaptor; nothing when the data do
// not fit one frame (more than 251 bytes for a command, a length past 65,535).
std::vector<std::uint8_t> ShortFrame(std::uint16_t command);
std::optional<std::vector<std::uint8_t>> CommandFrame(std::uint16_t command, std::uint16_t parameter,
                                                      std::span<const std::uint8_t> data);
// `count` x `multiplier` data bytes; 1CH and 1EH carry the count byte in front.
std::optional<std::vector<std::uint8_t>> BlockFrame(std::uint16_t command, std::uint16_t parameter, std::uint8_t count,
                                                    std::size_t multiplier, const std::uint8_t* data);

// 1 sent, 0 not (the adaptor did not open, the frame does not fit, the write failed).
int SendAdaptorShort(std::uint16_t command);
int SendAdaptorCommand(std::uint16_t command, std::uint16_t parameter, std::span<const std::uint8_t> data);
int SendAdaptorBlock(std::uint16_t command, std::uint16_t parameter, std::uint8_t count, std::size_t multiplier,
                     const std::uint8_t* data);
// 1 when n + 3 bytes came and the third is `code`; the data go to `destination`.
// Always closes the adaptor.
int ReceiveAdaptorReply(std::uint8_t code, std::size_t n, std::uint8_t* destination, int timeoutMs = kReplyTimeoutMs);

// An exchange: a keep-open command and its reply.
int Exchange(std::uint16_t command, std::uint16_t parameter, std::span<const std::uint8_t> data, std::uint8_t code,
             std::size_t n, std::uint8_t* destination);
int ExchangeShort(std::uint16_t command, std::uint8_t code, std::size_t n, std::uint8_t* destination);

}  // namespace spindle
