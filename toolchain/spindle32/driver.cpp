/*
 * Sends every driver request through one process-wide channel that starts as, and falls back to, a
 * channel whose requests always fail, so until a real one is installed each call fails without a
 * message. The register helpers refuse on the adaptor port with an internal-error message and
 * otherwise pack their arguments into a small input block; LongCommand goes to the adaptor there
 * instead. The nibble read and LongCommand report a failed request only when a real channel was
 * installed.
 */
#include "driver.h"

#include <array>

#include "adaptor.h"
#include "messages.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

class MissingDriver : public DriverChannel {
 public:
  bool Request(std::uint32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>, std::uint32_t&) override {
    return false;
  }
};

std::unique_ptr<DriverChannel>& Channel() {
  // A function-local static builds the channel before its first use, and because it starts as
  // MissingDriver, Request is never called through null.
  static std::unique_ptr<DriverChannel> channel = std::make_unique<MissingDriver>();
  return channel;
}

// Little-endian: 0x1234 becomes {0x34, 0x12, 0x00, 0x00}.
std::array<std::uint8_t, 4> Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

bool OnAdaptor(const char* operation) {
  if (getport() != kAdaptorPort) return false;
  ShowMessage(std::string("Internal Error(USB) : ") + operation);
  return true;
}

}  // namespace

bool gPresent = false;

void SetDriverChannel(std::unique_ptr<DriverChannel> channel) {
  // gPresent records whether a real channel was given; a null channel is replaced by MissingDriver
  // so Channel() stays non-null.
  gPresent = channel != nullptr;
  Channel() = channel ? std::move(channel) : std::make_unique<MissingDriver>();
}

bool DriverPresent() { return gPresent; }

bool DriverRequestInto(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                       std::uint32_t& returned) {
  returned = 0;
  return Channel()->Request(code, input, output, returned);
}

bool DriverRequestOf(std::uint32_t code, std::span<const std::uint8_t> input, std::uint8_t* firstOutputByte) {
  std::array<std::uint8_t, 4> output{};
  std::uint32_t returned = 0;
  const bool ok = Channel()->Request(code, input, output, returned);
  // A failed request reports 0 instead of whatever the output block held.
  if (firstOutputByte != nullptr) *firstOutputByte = ok ? output[0] : 0;
  return ok;
}

void DriverSetControl(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  if (OnAdaptor("SetCtrl")) return;
  const std::uint8_t input[3] = {a, b, c};
  DriverRequestOf(kDriverSetControl, input);
}

void DriverSetAddress(std::uint16_t address) {
  if (OnAdaptor("SetAddr")) return;
  DriverRequestOf(kDriverSetAddress, Le32(address));
}

void DriverSetData(std::uint8_t value) {
  if (OnAdaptor("SetData")) return;
  DriverRequestOf(kDriverSetData, Le32(value));
}

std::uint8_t DriverReadNibble() {
  if (OnAdaptor("ReadNibble")) return 0;
  std::uint8_t value = 0;
  if (!DriverRequestOf(kDriverReadNibble, Le32(0), &value) && DriverPresent()) ShowMessage("VxD read nibble error!");
  return value;
}

int LongCommand(std::uint16_t commandRegister) {
  if (getport() == kAdaptorPort) {
    const std::uint8_t one = 1;
    return SendAdaptorCommand(0x1D, commandRegister, std::span(&one, 1));
  }
  const bool ok = DriverRequestOf(kDriverLongCommand, Le32(commandRegister));
  if (!ok && DriverPresent()) ShowMessage("VxD long command error!");
  return ok ? 1 : 0;
}

}  // namespace spindle
