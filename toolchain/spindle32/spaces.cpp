/*
 * Moves bytes between the host and the emulator's numbered spaces along one of two paths, chosen
 * on each call from the current port. On the adaptor port, commands go through Exchange,
 * SendAdaptorCommand and SendAdaptorBlock, with command codes taken from per-space tables. On any
 * other port, each byte becomes its own driver request. On the driver path, the array exports call
 * the block functions once per element, and those call the byte functions once per lane. The
 * adaptor path instead splits arrays into frames. Driver-path writes report progress through the
 * process's callback.
 */
#include "spaces.h"

#include <algorithm>
#include <array>

#include "adaptor.h"
#include "device_lock.h"
#include "driver.h"
#include "library_state.h"
#include "messages.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

// A reply code is the request code with the top bit set, so block read 0x04 is answered by 0x84.
constexpr std::uint8_t kReplyBit = 0x80;
// Commands by space: single-byte read, block read, array read; block write, array write.
constexpr std::uint8_t kByteRead[] = {0x01, 0x04, 0x00, 0x08};
// The tables are indexed by space number; the register header gives data space as 1 and system
// space as 3.
constexpr std::uint8_t kBlockRead[] = {0x00, 0x04, 0x06, 0x08};
constexpr std::uint8_t kArrayRead[] = {0x03, 0x05, 0x07, 0x09};
constexpr std::uint8_t kBlockWrite[] = {0x10, 0x18, 0x1A, 0x1C};
constexpr std::uint8_t kArrayWrite[] = {0x13, 0x19, 0x1B, 0x1E};
// The driver-path array write reports progress at elements 0, 1000, 2000 and so on.
constexpr int kProgressStep = 1000;

bool OnAdaptor() { return getport() == kAdaptorPort; }
bool ValidSpace(int space) { return space >= kProgramSpace && space <= kSystemSpace; }

// The eight bytes are: space, 0, address low, address high, value, 0, lane, 0.
std::array<std::uint8_t, 8> ByteRequest(int space, std::uint16_t address, std::uint8_t value, int lane) {
  return {static_cast<std::uint8_t>(space), 0, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
          value, 0, static_cast<std::uint8_t>(lane), 0};
}

// The elements that fit one frame: a reply or a request never passes 65,535 bytes.
std::uint32_t ElementsPerFrame(int width, std::size_t overhead) {
  // Integer division drops the remainder, so piece * width + overhead stays within kMaxFrame.
  return static_cast<std::uint32_t>((kMaxFrame - overhead) / static_cast<std::size_t>(width));
}

bool FitsSpace(std::uint32_t address, std::uint32_t count) {
  // Written as a subtraction so that address + count cannot overflow; address kSpaceElements - 1
  // with a count of 2 is rejected.
  return address < kSpaceElements && count <= kSpaceElements - address;
}

}  // namespace

bool HasProgress() { return Process().progress != nullptr; }

int CallProgress(int lane, int index, int value) {
  const ProcessState& p = Process();
  // Without a registered callback, the result is 0.
  return p.progress != nullptr ? p.progress(p.progressCookie, lane, index, value) : 0;
}

std::uint8_t ReadSpaceByte(int space, std::uint16_t address, int lane) {
  if (!ValidSpace(space)) return 0;
  if (OnAdaptor()) {
    std::uint8_t reply[2] = {};
    switch (space) {
      case kProgramSpace:
        // The program-space command and reply codes are offset by the lane: lane 1 sends 0x02 and
        // expects 0x82.
        Exchange(static_cast<std::uint16_t>(kByteRead[0] + lane), address, {}, static_cast<std::uint8_t>(0x81 + lane), 1,
                 reply);
        return reply[0];
      case kDataSpace:
        Exchange(kByteRead[1], address, {}, kByteRead[1] | kReplyBit, 1, reply);
        return reply[0];
      case kSystemSpace: {
        // Reads lane + 1 bytes and keeps the last. Because the reply buffer holds two bytes, only
        // lanes 0 and 1 are served; higher lanes return 0.
        const std::uint8_t count = static_cast<std::uint8_t>(lane + 1);
        if (count > sizeof reply) return 0;
        Exchange(kByteRead[3], address, std::span(&count, 1), kByteRead[3] | kReplyBit, count, reply);
        return reply[count - 1];
      }
      default:
        ShowMessage("Internal Error(USB) : ReadByte:Trace Space!");
        return 0;
    }
  }
  const auto request = ByteRequest(space, address, 0, lane);
  // The driver read takes the byte request without the value bytes, at offsets 4 and 5.
  const std::uint8_t input[6] = {request[0], request[1], request[2], request[3], request[6], request[7]};
  std::uint8_t value = 0;
  DriverRequestOf(kDriverReadByte, input, &value);
  return value;
}

int WriteSpaceByte(int space, std::uint16_t address, std::uint8_t value, int lane) {
  if (!ValidSpace(space)) return 0;
  if (OnAdaptor()) {
    switch (space) {
      case kProgramSpace:
        // Program-space writes use 0x11 + lane as the command code.
        return SendAdaptorCommand(static_cast<std::uint16_t>(0x11 + lane), address, std::span(&value, 1));
      case kDataSpace:
        return SendAdaptorCommand(kBlockWrite[1], address, std::span(&value, 1));
      case kSystemSpace: {
        // A system-space write is sent as a count of 1 followed by the byte.
        const std::uint8_t data[2] = {1, value};
        return SendAdaptorCommand(kBlockWrite[3], address, data);
      }
      default:
        ShowMessage("Internal Error(USB) : WriteByte:Trace Space!");
        return 0;
    }
  }
  return DriverRequestOf(kDriverWriteByte, ByteRequest(space, address, value, lane)) ? 1 : 0;
}

int ReadSpaceBlock(int space, std::uint16_t address, std::uint8_t* destination, std::uint8_t count) {
  if (!ValidSpace(space)) return 0;
  if (OnAdaptor()) {
    const std::uint8_t code = kBlockRead[space];
    // One framed request returns all count lanes of the element.
    return Exchange(code, address, std::span(&count, 1), code | kReplyBit, count, destination);
  }
  ExportScope scope;
  // One driver request per lane, all at the same address.
  for (int lane = 0; lane < count; ++lane) destination[lane] = ReadSpaceByte(space, address, lane);
  return 1;
}

int WriteSpaceBlock(int space, std::uint16_t address, const std::uint8_t* data, std::uint8_t count) {
  if (!ValidSpace(space)) return 0;
  if (OnAdaptor()) return SendAdaptorBlock(kBlockWrite[space], address, count, 1, data);
  ExportScope scope;
  int result = 1;
  // Only the outcome of the last lane is returned.
  for (int lane = 0; lane < count; ++lane) result = WriteSpaceByte(space, address, data[lane], lane);
  return result;
}

}  // namespace spindle

using namespace spindle;

extern "C" int _hreadary(int space, std::uint32_t address, std::uint8_t* buffer, std::uint32_t count, int width) {
  // The width must fit the uint8_t lane count that the block functions take, hence the limit of
  // 255.
  if (!ValidSpace(space) || width <= 0 || width > 255 || !FitsSpace(address, count)) return 0;
  ExportScope scope;
  if (!OnAdaptor()) {
    for (std::uint32_t i = 0; i < count; ++i)
      ReadSpaceBlock(space, static_cast<std::uint16_t>(address + i), buffer + i * width, static_cast<std::uint8_t>(width));
    return 1;
  }
  const std::uint8_t code = kArrayRead[space];
  const std::uint32_t perFrame = ElementsPerFrame(width, kReplyHeader);
  int result = 1;
  // Stops at the first frame that fails; the result is that of the last exchange.
  for (std::uint32_t done = 0; done < count && result != 0; done += perFrame) {
    const std::uint32_t piece = std::min(perFrame, count - done);
    std::vector<std::uint8_t> data;
    // The request carries the width byte (system space only), then the element count of the piece,
    // low byte first.
    if (space == kSystemSpace) data.push_back(static_cast<std::uint8_t>(width));
    data.push_back(static_cast<std::uint8_t>(piece));
    data.push_back(static_cast<std::uint8_t>(piece >> 8));
    result = Exchange(code, static_cast<std::uint16_t>(address + done), data, code | kReplyBit,
                      static_cast<std::size_t>(piece) * width, buffer + static_cast<std::size_t>(done) * width);
  }
  return result;
}

extern "C" int _hwriteary(int space, std::uint32_t address, const std::uint8_t* data, std::uint32_t count, int width) {
  if (!ValidSpace(space) || width <= 0 || width > 255 || !FitsSpace(address, count)) return 0;
  ExportScope scope;
  if (!OnAdaptor()) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // The final callback's value, with the index equal to count, is what the call returns.
      if (HasProgress() && i % kProgressStep == 0) CallProgress(0, static_cast<int>(i), 0);
      WriteSpaceBlock(space, static_cast<std::uint16_t>(address + i), data + i * width, static_cast<std::uint8_t>(width));
    }
    return HasProgress() ? CallProgress(0, static_cast<int>(count), 0) : 0;
  }
  // The frame holds the header, for the system space the width byte, and the elements.
  const std::uint32_t perFrame = ElementsPerFrame(width, space == kSystemSpace ? 6 : 5);
  int result = 1;
  for (std::uint32_t done = 0; done < count && result != 0; done += perFrame) {
    const std::uint32_t piece = std::min(perFrame, count - done);
    // Each frame carries its own start address, plus done and its slice of data starting at byte
    // done * width.
    result = SendAdaptorBlock(kArrayWrite[space], static_cast<std::uint16_t>(address + done),
                              static_cast<std::uint8_t>(width), piece, data + static_cast<std::size_t>(done) * width);
  }
  return result;
}
