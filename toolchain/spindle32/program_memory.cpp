// Program memory: static RAM or two flash chips (flash.cpp), single words,
// uploads and downloads with progress.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "adaptor.h"
#include "device_lock.h"
#include "driver.h"
#include "flash.h"
#include "lcd_link.h"
#include "library_state.h"
#include "platform/ini.h"
#include "registers.h"
#include "spaces.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

constexpr std::uint32_t kStartUpAddress = 0xFE00;
constexpr int kStartUpWords = 512;
constexpr std::uint16_t kRamPatternA = 0x5555;
constexpr std::uint16_t kRamPatternB = 0xAAAA;
// Auto-increment downloads report progress once every 2000 words; the INI level counts pieces of
// kLevelWords words.
constexpr int kAutoIncrementStep = 2000;
constexpr int kLevelWords = 1000;

bool OnAdaptor() { return getport() == kAdaptorPort; }

std::uint16_t ReadWord(std::uint32_t address) {
  std::uint8_t bytes[2] = {};
  ReadSpaceBlock(kProgramSpace, static_cast<std::uint16_t>(address), bytes, 2);
  // Words are little-endian, and the address is cut to 16 bits.
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

int WriteWord(std::uint32_t address, std::uint16_t word) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
  return WriteSpaceBlock(kProgramSpace, static_cast<std::uint16_t>(address), bytes, 2);
}

bool WriteReadBack(std::uint16_t pattern) {
  // A pattern gets two tries to read back before the memory counts as not RAM.
  for (int attempt = 0; attempt < 2; ++attempt) {
    WriteWord(0, pattern);
    if (ReadWord(0) == pattern) return true;
  }
  return false;
}

// The word at 0 goes back afterwards whatever the memory turned out to be.
bool IsRam() {
  const std::uint16_t remembered = ReadWord(0);
  // Both patterns must read back, so every bit of word 0 is shown to hold both 0 and 1; each
  // caller of IsRam therefore rewrites word 0.
  const bool ram = WriteReadBack(kRamPatternA) && WriteReadBack(kRamPatternB);
  WriteWord(0, remembered);
  return ram;
}

void AutoIncrementDownload(int space, std::uint32_t address, const std::uint8_t* data, int count) {
  // Auto-increment mode stays on for the whole run; the address is set once, and each word goes
  // low byte then high byte under control lanes 0 and 1.
  Write_system_resource(kAutoIncrement, 2);
  DriverSetAddress(static_cast<std::uint16_t>(address));
  for (int i = 0; i < count; ++i) {
    const std::uint8_t low = data[2 * i], high = data[2 * i + 1];
    // Progress at every 2000th word reports the lane, the word index and the byte about to go.
    if (i % kAutoIncrementStep == 0) CallProgress(0, i, low);
    DriverSetControl(static_cast<std::uint8_t>(space), 0, 0);
    DriverSetData(low);
    if (i % kAutoIncrementStep == 0) CallProgress(1, i, high);
    DriverSetControl(static_cast<std::uint8_t>(space), 1, 0);
    DriverSetData(high);
  }
  CallProgress(0, count, 0);
  Write_system_resource(kAutoIncrement, 0);
}

// Words into static RAM in the largest pieces the transport takes; the result
// is that of the sends.
int FastDownload(int space, std::uint32_t address, const std::uint8_t* data, int count) {
  if (OnAdaptor()) {
    // Each frame carries two bytes per word after five bytes of overhead; progress reports the
    // address reached, not a count.
    const int perFrame = static_cast<int>((kMaxFrame - 5) / 2);
    int result = 1;
    for (int done = 0; done < count && result != 0; done += perFrame) {
      const int n = std::min(perFrame, count - done);
      result = SendAdaptorBlock(0x13, static_cast<std::uint16_t>(address + done), 2, static_cast<std::size_t>(n),
                                data + 2 * static_cast<std::size_t>(done));
      CallProgress(0, static_cast<int>(address + done + n), 0);
    }
    CallProgress(0, count, 0);
    return result;
  }
  const std::string& ini = Process().iniPath;
  // INI defaults are auto 1, which closes the LCD simulator and uses auto-increment, and level -1,
  // which sends the image whole.
  const int autoFlag = static_cast<int>(plat::ini::ReadInt(ini, "Download", "auto", 1));
  const int level = static_cast<int>(plat::ini::ReadInt(ini, "Download", "level", -1));
  if (autoFlag != 0) CloseLcdSimulator();
  if (level == 0) {
    if (autoFlag != 0) {
      AutoIncrementDownload(space, address, data, count);
      return 1;
    }
    _hwriteary(space, address, data, static_cast<std::uint32_t>(count), 2);  // the driver gives no outcome
    return 1;
  }
  // A level whose pieces would pass the image (as far as it likes) sends it whole.
  const int piece = level < 0 || level > count / kLevelWords ? count : level * kLevelWords;
  int result = 1;
  for (int done = 0; done < count && result != 0; done += piece) {
    const int n = std::min(piece, count - done);
    // Each request body holds the auto flag and the space (2 bytes each), the start address (2)
    // and the word count (4), followed by 2n data bytes.
    std::vector<std::uint8_t> body = Le({{autoFlag != 0 ? 1u : 0u, 2},
                                         {static_cast<std::uint32_t>(space), 2},
                                         {address + done, 2},
                                         {static_cast<std::uint32_t>(n), 4}});
    body.insert(body.end(), data + 2 * static_cast<std::size_t>(done), data + 2 * static_cast<std::size_t>(done + n));
    result = DriverRequestOf(kDriverFastDownload, body) ? 1 : 0;
    CallProgress(0, static_cast<int>(address + done), 0);
  }
  CallProgress(0, count, 0);
  return result;
}

bool FitsProgram(std::uint32_t address, int count) {
  // Count must be positive and fit between address and kSpaceElements; the subtraction form avoids
  // overflow.
  return count > 0 && address < kSpaceElements && static_cast<std::uint32_t>(count) <= kSpaceElements - address;
}

}  // namespace
}  // namespace spindle

using namespace spindle;

extern "C" {

int get_rom_type() {
  ExportScope scope;
  // Returns 0 for static RAM and 1 for flash.
  return IsRam() ? 0 : 1;
}

std::uint16_t READ_CODE(std::uint32_t address) {
  ExportScope scope;
  if (address >= kSpaceElements) return 0;
  if (IsRam()) return ReadWord(address);
  // Flash reads go through _hreadary after the lanes are reset.
  ResetFlashLanes();
  std::uint8_t bytes[2] = {};
  _hreadary(kProgramSpace, address, bytes, 1, 2);
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

int WRITE_CODE(std::uint32_t address, std::uint16_t word) {
  ExportScope scope;
  if (address >= kSpaceElements) return 0;
  if (IsRam()) return WriteWord(address, word);
  // Flash words go by adaptor command 0x14 or by a driver request, not by the space write used for
  // RAM.
  if (OnAdaptor()) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
    return SendAdaptorCommand(0x14, static_cast<std::uint16_t>(address), bytes);
  }
  return DriverRequestOf(kDriverWriteCodeWord, Le({{address, 2}, {word, 2}})) ? 1 : 0;
}

int UP_LOAD(int wordCount, std::uint8_t* buffer) {
  ExportScope scope;
  if (!FitsProgram(0, wordCount)) return 0;
  if (!IsRam()) ResetFlashLanes();
  return _hreadary(kProgramSpace, 0, buffer, static_cast<std::uint32_t>(wordCount), 2);
}

int DOWN_LOAD(int wordCount, const std::uint8_t* data) {
  ExportScope scope;
  if (!FitsProgram(0, wordCount)) return 0;
  // The emulator is stopped before any program memory changes.
  EMU_STOP();
  if (IsRam()) return FastDownload(kProgramSpace, 0, data, wordCount);
  // Both chips must erase before programming; a failed erase returns 0 and skips the lane reset.
  if (!EraseAndWait(0) || !EraseAndWait(1)) return 0;
  const int result = ProgramFlashWords(0, wordCount, data);
  ResetFlashLanes();
  return result;
}

int STAND_ALONE(const std::uint8_t* startUpCode) {
  ExportScope scope;
  // The start-up block is 512 words at kStartUpAddress, with no range check.
  if (IsRam()) return FastDownload(kProgramSpace, kStartUpAddress, startUpCode, kStartUpWords);
  return ProgramFlashWords(kStartUpAddress, kStartUpWords, startUpCode);
}

int download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) {
  ExportScope scope;
  if (!FitsProgram(address, wordCount)) return 0;
  return FastDownload(kProgramSpace, address, data, wordCount);
}

int download_flash_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) {
  ExportScope scope;
  if (!FitsProgram(address, wordCount)) return 0;
  // Unlike DOWN_LOAD, this neither erases first nor stops the emulator.
  const int result = ProgramFlashWords(address, wordCount, data);
  ResetFlashLanes();
  return result;
}

int erase_flash_rom() {
  ExportScope scope;
  // Chip 1 is not erased when chip 0 fails; the lanes are reset either way.
  const bool erased = EraseAndWait(0) && EraseAndWait(1);
  ResetFlashLanes();
  return erased ? 1 : 0;
}

}  // extern "C"
