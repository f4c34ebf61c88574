// The emulator's kernel driver (ports 0 and 1): requests with a code, an
// input block and an output block. No such driver exists here; the requests
// go to a channel that tests fill with the virtual emulator, and fail otherwise.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

namespace spindle {

// The request codes of the NT-family driver.
enum DriverRequest : std::uint32_t {
  kDriverConnect = 0x90062400,
  kDriverSetAddress = 0x90062404,
  kDriverSetControl = 0x90062408,
  kDriverSetData = 0x9006240C,
  kDriverWriteByte = 0x90062410,
  kDriverReadByte = 0x90062414,
  kDriverReadNibble = 0x90062418,
  kDriverLongCommand = 0x9006241C,
  kDriverFastDownload = 0x90062420,
  kDriverWriteCodeWord = 0x9006244C,
  kDriverFlashProgram = 0x90062454,
  kDriverSetSpeed = 0x90062468,
};

class DriverChannel {
 public:
  virtual ~DriverChannel() = default;
  // False when the request failed; `returned` is the count of output bytes.
  virtual bool Request(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                       std::uint32_t& returned) = 0;
};

// The channel used from now on (nullptr: no driver, every request fails).
void SetDriverChannel(std::unique_ptr<DriverChannel> channel);
// False when no driver is there: its requests fail at once and say nothing.
bool DriverPresent();

// One request with the caller's output block; false when it failed.
bool DriverRequestInto(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                       std::uint32_t& returned);
// One request with a 4-byte output; false when it failed.
bool DriverRequestOf(std::uint32_t code, std::span<const std::uint8_t> input, std::uint8_t* firstOutputByte = nullptr);

void DriverSetControl(std::uint8_t a, std::uint8_t b, std::uint8_t c);
void DriverSetAddress(std::uint16_t address);
void DriverSetData(std::uint8_t value);
std::uint8_t DriverReadNibble();
// The long command on either transport.
int LongCommand(std::uint16_t commandRegister);

}  // namespace spindle
