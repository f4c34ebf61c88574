/*
 * Simulates the chip that the downloads talk to: program memory as 16-bit words, a byte data
 * space, option bytes per socket and an identification taken from ChipSettings. Code downloads go
 * through StoreWords, which reports progress to the callback set by RegisterFrWrite; whole-image
 * and start-up downloads are also written to the dump file, and every option write appends a line
 * to the dump's .options file. Socket option writes are mirrored into the data space, so
 * ReadDataArray sees them too.
 */
#include "simulated_chip.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/binio.h"

namespace simulator {
namespace {

// Socket n's option bytes are mirrored into the data space from kSocketBase + n * kSocketStride,
// up to 256 bytes each.
constexpr std::uint16_t kSocketBase = 7296;
constexpr std::uint16_t kSocketStride = 256;

// Each byte becomes a blank and two upper-case hex digits: {0x0A, 0xFF} gives " 0A FF".
std::string HexBytes(const std::uint8_t* bytes, std::size_t n) {
  std::string text;
  char hex[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
    text += hex;
  }
  return text;
}

}  // namespace

SimulatedChip::SimulatedChip(ChipSettings settings)
    : settings_(std::move(settings)), program_(kProgramWords, 0), data_(kDataSpaceSize, 0) {}

// Connected when the core and the trace board answer, as on the emulator.
int SimulatedChip::xconnect(int port) {
  port_ = port;
  return Is_connected();
}

std::uint8_t SimulatedChip::Read_id_ver(std::uint8_t* twelveBytes) {
  std::copy(settings_.identification.begin(), settings_.identification.end(), twelveBytes);
  return 1;
}

// Socket n's type and version sit in the identification at 4 + 2n and 5 + 2n; with the defaults,
// socket 0 gives type 0x41 and version 0x01.
std::uint8_t SimulatedChip::Read_io_type(int socket) {
  return socket >= 0 && socket < kSocketCount ? settings_.identification[4 + 2 * socket] : 0;
}

std::uint8_t SimulatedChip::Read_io_ver(int socket) {
  return socket >= 0 && socket < kSocketCount ? settings_.identification[5 + 2 * socket] : 0;
}

int SimulatedChip::MODIFY_RAM(std::uint16_t address, std::uint8_t value) {
  data_[address] = value;
  return 1;
}

int SimulatedChip::ReadDataArray(std::uint16_t address, int count, std::uint8_t* buffer) {
  // Summed in size_t so an address near the top of the 16-bit range cannot wrap; a range ending
  // exactly at kDataSpaceSize is accepted.
  if (count < 0 || address + static_cast<std::size_t>(count) > kDataSpaceSize) return 0;
  std::copy_n(data_.begin() + address, count, buffer);
  return 1;
}

int SimulatedChip::WriteDataArray(std::uint16_t address, int count, const std::uint8_t* data) {
  if (count < 0 || address + static_cast<std::size_t>(count) > kDataSpaceSize) return 0;
  std::copy_n(data, count, data_.begin() + address);
  return 1;
}

std::uint16_t SimulatedChip::READ_CODE(std::uint32_t address) {
  return address < kProgramWords ? program_[address] : 0;
}

int SimulatedChip::WRITE_CODE(std::uint32_t address, std::uint16_t word) {
  if (address >= kProgramWords) return 0;
  program_[address] = word;
  return 1;
}

int SimulatedChip::UP_LOAD(int wordCount, std::uint8_t* buffer) {
  if (wordCount < 0 || static_cast<std::size_t>(wordCount) > kProgramWords) return 0;
  for (int i = 0; i < wordCount; ++i) {
    // Low byte first, the order StoreWords reads them in.
    buffer[2 * i] = static_cast<std::uint8_t>(program_[i]);
    buffer[2 * i + 1] = static_cast<std::uint8_t>(program_[i] >> 8);
  }
  return 1;
}

bool SimulatedChip::StoreWords(std::uint32_t address, int wordCount, const std::uint8_t* data) {
  // Nothing is stored unless the whole range fits; a count of zero is refused.
  if (wordCount <= 0 || address + static_cast<std::size_t>(wordCount) > kProgramWords) return false;
  for (int i = 0; i < wordCount; ++i) {
    program_[address + i] = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // Progress goes out after each full piece and after the last word: with a piece of 4, ten
    // words report indices 3, 7 and 9.
    if ((i + 1) % kProgressPiece == 0 || i + 1 == wordCount) Progress(i);
  }
  return true;
}

void SimulatedChip::Progress(int index) {
  if (progress_ != nullptr) progress_(cookie_, 0, index, 0);
}

int SimulatedChip::DOWN_LOAD(int wordCount, const std::uint8_t* data) {
  if (!StoreWords(0, wordCount, data)) return 0;
  DumpImage(data, 2 * static_cast<std::size_t>(wordCount));
  return 1;
}

int SimulatedChip::download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) {
  return StoreWords(address, wordCount, data) ? 1 : 0;
}

int SimulatedChip::STAND_ALONE(const std::uint8_t* startUpCode) {
  if (!StoreWords(kStartUpAddress, kStartUpWords, startUpCode)) return 0;
  DumpImage(startUpCode, 2 * kStartUpWords);
  return 1;
}

int SimulatedChip::Read_connect_status(std::uint8_t* sevenBytes) {
  const auto& id = settings_.identification;
  // Identification bytes 0, 1, 2 and 3, with zeros at status positions 2, 5 and 6.
  const std::uint8_t status[7] = {id[0], id[1], 0, id[2], id[3], 0, 0};
  std::copy(std::begin(status), std::end(status), sevenBytes);
  return Is_connected();
}

// The core reads back at most 32 option bytes, as the emulator does.
int SimulatedChip::Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) {
  const std::uint16_t n = std::min(count, kMaxResourceOptionBytes);
  std::copy_n(data_.begin() + kResourceOptionAddress, n, buffer);
  return 1;
}

int SimulatedChip::Write_rsc_option(std::uint16_t count, const std::uint8_t* data) {
  const std::uint16_t n = std::min(count, kMaxResourceOptionBytes);
  std::copy_n(data, n, data_.begin() + kResourceOptionAddress);
  DumpOptions("core" + HexBytes(data, n));
  return 1;
}

int SimulatedChip::Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) {
  if (socket < 0 || socket >= kSocketCount || count > kMaxIoOptionBytes) return 0;
  const std::vector<std::uint8_t>& options = ioOptions_[socket];
  // Bytes past those last written read as 0, so a read longer than the stored block is padded.
  for (std::uint16_t i = 0; i < count; ++i) buffer[i] = i < options.size() ? options[i] : 0;
  return 1;
}

int SimulatedChip::Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) {
  if (socket < 0 || socket >= kSocketCount || count > kMaxIoOptionBytes) return 0;
  // The whole block is kept for reading back, while only its first 256 bytes go into the data
  // space.
  ioOptions_[socket].assign(data, data + count);
  std::copy_n(data, std::min<std::size_t>(count, kSocketStride), data_.begin() + kSocketBase + kSocketStride * socket);
  DumpOptions("socket " + std::to_string(socket) + HexBytes(data, count));
  return 1;
}

int SimulatedChip::JUMP(std::uint16_t address) {
  // Only records the address; nothing runs.
  pc_ = address;
  return 1;
}

spindle::FrWriteCallback SimulatedChip::RegisterFrWrite(std::uint16_t cookie, spindle::FrWriteCallback callback) {
  // The callback is handed back as given; StoreWords calls it with this cookie.
  progress_ = callback;
  cookie_ = cookie;
  return callback;
}

int SimulatedChip::UnregisterFrWrite() {
  progress_ = nullptr;
  cookie_ = 0;
  return 0;
}

// The dump holds exactly the bytes of the last download.
void SimulatedChip::DumpImage(const std::uint8_t* bytes, std::size_t size) const {
  // An empty dump path turns dumping off, for images and options alike.
  if (settings_.dumpPath.empty()) return;
  if (!plat::WriteFileAtomic(settings_.dumpPath, std::span<const std::uint8_t>(bytes, size)))
    std::fprintf(stderr, "Simulator: cannot write the dump file %s: %s\n", settings_.dumpPath.c_str(),
                 plat::WriteFailureReason().c_str());
}

// Option blocks go to a text file beside the dump, one line a block.
void SimulatedChip::DumpOptions(const std::string& line) const {
  if (settings_.dumpPath.empty()) return;
  const std::string path = settings_.dumpPath + ".options";
  // Through the platform: never through another user's link, never into a pipe.
  if (std::FILE* f = plat::OpenOutputFile(path, true)) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  } else {
    std::fprintf(stderr, "Simulator: cannot write the option log %s: %s\n", path.c_str(),
                 plat::WriteFailureReason().c_str());
  }
}

}  // namespace simulator
