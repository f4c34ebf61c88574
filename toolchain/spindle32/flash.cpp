/*
 * Drives the two program-memory flash chips over one of two paths, picked on every call by
 * comparing getport() with kAdaptorPort: adaptor commands or direct driver accesses. Each flash
 * command is a cycle table that RunCycles plays to one lane in array order. ReadFlashByte is the
 * single read path, used by identification and by erase polling. ProgramFlashWords sends word
 * blocks in pieces sized for the path, with a progress call after each.
 */
#include "flash.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "adaptor.h"
#include "driver.h"
#include "spaces.h"
#include "spindle/exports.h"
#include "timings.h"

namespace spindle {
namespace {

// Piece sizes count words, not bytes: an adaptor piece of 2048 words carries 4096 data bytes, and
// a driver piece carries at most 2000 words.
constexpr int kAdaptorFlashPiece = 2048;
constexpr int kDriverFlashPiece = 2000;
constexpr std::uint8_t kFlashErased = 0xFF;

struct Cycle {
  std::uint16_t address;
  std::uint8_t value;
};
constexpr Cycle kResetCycles[] = {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xF0}};
constexpr Cycle kEraseCycles[] = {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x80},
                                  {0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x10}};
constexpr Cycle kIdentifyCycles[] = {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x90}};
constexpr Cycle kIdentifyEndCycles[] = {{0x5555, 0xAA}, {0x2AAA, 0x55}};
constexpr Cycle kProgramTestCycles[] = {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xA0},
                                        {0x0000, 0x01}, {0x0001, 0x02}, {0x0002, 0x03}};

bool OnAdaptor() { return getport() == kAdaptorPort; }

void RunCycles(int lane, std::span<const Cycle> cycles) {
  // On the driver the lane is selected once, before all cycles; on the adaptor it is folded into
  // each command code, 11H for lane 0 and 12H for lane 1.
  if (!OnAdaptor()) DriverSetControl(0, static_cast<std::uint8_t>(lane), 0);
  for (const Cycle& c : cycles) {
    if (OnAdaptor()) {
      SendAdaptorCommand(static_cast<std::uint16_t>(0x11 + lane), c.address, std::span(&c.value, 1));
    } else {
      DriverSetAddress(c.address);
      DriverSetData(c.value);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> Le(std::initializer_list<std::pair<std::uint32_t, int>> fields) {
  std::vector<std::uint8_t> out;
  for (const auto& [value, width] : fields)
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

void ResetFlashLanes() {
  RunCycles(0, kResetCycles);
  RunCycles(1, kResetCycles);
}

void RunEraseCycles(int lane) { RunCycles(lane, kEraseCycles); }
void RunProgramTestCycles() { RunCycles(0, kProgramTestCycles); }

std::optional<std::uint8_t> ReadFlashByte(int lane, std::uint16_t address) {
  if (OnAdaptor()) {
    std::uint8_t value = 0;
    // Command 01H + lane reads at the address and expects one reply byte under code 81H + lane; an
    // Exchange result of 0 means no reply.
    if (Exchange(static_cast<std::uint16_t>(0x01 + lane), address, {}, static_cast<std::uint8_t>(0x81 + lane), 1,
                 &value) == 0)
      return std::nullopt;
    return value;
  }
  if (!DriverPresent()) return std::nullopt;
  DriverSetAddress(address);
  DriverSetControl(0, static_cast<std::uint8_t>(lane), 0);
  // The driver delivers a byte as two nibbles, the first after control value 0 and the second
  // after 1; for example, 3H then AH give A3H.
  const std::uint8_t low = DriverReadNibble() & 0x0F;
  DriverSetControl(0, static_cast<std::uint8_t>(lane), 1);
  return static_cast<std::uint8_t>(low | ((DriverReadNibble() & 0x0F) << 4));
}

std::uint8_t ReadFlashIdentification(int lane) {
  RunCycles(lane, kIdentifyCycles);
  const std::uint8_t id = ReadFlashByte(lane, 1).value_or(0);
  RunCycles(lane, kIdentifyEndCycles);
  return id;
}

bool EraseAndWait(int lane) {
  RunEraseCycles(lane);
  // The deadline is fixed before the first poll, so at least one read happens even with a zero
  // erase wait.
  const auto until = std::chrono::steady_clock::now() + SpindleTimings().eraseWait;
  do {
    const auto value = ReadFlashByte(lane, 0x5555);
    if (!value) return false;  // nothing answers: no use waiting
    if (*value == kFlashErased) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

int ProgramFlashWords(std::uint32_t address, int count, const std::uint8_t* data) {
  const int piece = OnAdaptor() ? kAdaptorFlashPiece : kDriverFlashPiece;
  int result = 1;
  // done counts words and data advances two bytes per word; a send result of 0 stops further
  // pieces. For example, 5000 words on the driver go as 2000, 2000 and 1000.
  for (int done = 0; done < count && result != 0; done += piece) {
    const int n = std::min(piece, count - done);
    const std::uint8_t* words = data + 2 * static_cast<std::size_t>(done);
    if (OnAdaptor()) {
      result = SendAdaptorBlock(0x17, static_cast<std::uint16_t>(address + done), 2, static_cast<std::size_t>(n), words);
    } else {
      // Address 100H with n 3 gives a body starting 00 01 03 00 00 00, followed by the six word
      // bytes.
      std::vector<std::uint8_t> body = Le({{address + done, 2}, {static_cast<std::uint32_t>(n), 4}});
      body.insert(body.end(), words, words + 2 * static_cast<std::size_t>(n));
      result = DriverRequestOf(kDriverFlashProgram, body) ? 1 : 0;
    }
    CallProgress(0, static_cast<int>(address + done), 0);
  }
  CallProgress(0, static_cast<int>(address + count - 1), 0);
  return result;
}

}  // namespace spindle
