/*
 * Sets up and reads the emulator's LCD link. Initialize records the LCD type in gLcdType and
 * gLcdFlag, stopping a running emulator around the core-control and setup-byte changes and probing
 * the display. LCDReadBlock relies on both globals, so it assumes Initialize ran first. Over the
 * adaptor, types 9 and 12 read a header to size the transfer, then convert the data into
 * eight-byte rows through PackRow. The driver path returns its data unconverted.
 */
#include "lcd_link.h"

#include <algorithm>
#include <vector>

#include "adaptor.h"
#include "device_lock.h"
#include "driver.h"
#include "flash.h"
#include "platform/message.h"
#include "registers.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

constexpr std::uint16_t kLcdSetup3 = 7608;
constexpr std::uint16_t kLcdSetupOther = 7573;
constexpr std::uint8_t kLcdUnavailable = 0x80;
constexpr std::uint8_t kRunning = 0x04;
// Piece sizes for adaptor serial transfers; a 70000-byte write goes as 65530 then 4470 bytes.
constexpr int kMaxSerialWrite = 65530;
constexpr int kMaxSerialRead = 65532;
constexpr std::uint32_t kDriverLcdChangingCom = 0x9006243C;
constexpr std::uint32_t kDriverLcdInitialize = 0x90062444;
constexpr std::uint32_t kDriverLcdReadBlock = 0x90062448;
// Our number for the message the LCD simulator registers as "CLOSE_LCD_SIM".
constexpr std::uint32_t kCloseLcdSimulatorMessage = 0xC662;

// Written only by Initialize; gLcdFlag makes LCDReadBlock size and convert the data for types 9
// and 12.
int gLcdType = 0;
bool gLcdFlag = false;

bool OnAdaptor() { return getport() == kAdaptorPort; }

// The 8-byte header of the LCD mode; always over the adaptor.
int Probe(int type, std::uint8_t* header) {
  // A zero return means the exchange failed; the header is the reply of kLcdHeader bytes.
  const std::uint8_t data = static_cast<std::uint8_t>(type);
  return Exchange(0x41, kLcdHeader, std::span(&data, 1), 0xA1, kLcdHeader, header);
}

bool Probe55AA(int type) {
  std::uint8_t header[kLcdHeader] = {};
  return Probe(type, header) != 0 && header[0] == 0x55 && header[1] == 0xAA;
}

void SetCoreControl(std::uint8_t set, std::uint8_t clear) {
  const std::uint8_t value = Read_system_resource(kCoreControl);
  // Sets before clearing, so a bit named in both ends up cleared.
  Write_system_resource(kCoreControl, static_cast<std::uint8_t>((value | set) & ~clear));
}

// Rows of 64 columns, eight bytes each, column 8k + 7 in bit 7 of byte k.
void PackRow(const std::uint8_t* cells, std::uint8_t* out) {
  // Uses only bit 0 of each cell; with cells 0, 2 and 9 set, the bytes are 0x05 and 0x02.
  for (int k = 0; k < 8; ++k) {
    std::uint8_t byte = 0;
    for (int b = 0; b < 8; ++b) byte = static_cast<std::uint8_t>(byte | ((cells[8 * k + b] & 1) << b));
    out[k] = byte;
  }
}

// Bytes past the end of data read as 0, so a short reply converts as blank cells.
std::uint8_t DataByte(std::span<const std::uint8_t> data, std::size_t at) { return at < data.size() ? data[at] : 0; }

}  // namespace

std::array<std::uint8_t, kLcdData> ConvertLcdType9(std::span<const std::uint8_t, kLcdHeader> header,
                                                   std::span<const std::uint8_t> data) {
  // Modes 2 and 3 give eight pixel rows with one data byte per column; other modes give sixteen
  // rows with two bytes per column.
  const int rows = header[2], columns = std::min<int>(header[3], 64), mode = header[4] & 0x0F;
  const bool narrow = mode == 2 || mode == 3;
  std::uint8_t p[16][64] = {};
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < (narrow ? 8 : 16); ++j) {
      // In wide modes rows 8 to 15 come from data[columns + i]; with 40 columns, p[10][5] is bit 2
      // of data[45].
      const std::size_t at = narrow ? static_cast<std::size_t>(i) : static_cast<std::size_t>((j / 8) * columns + i);
      p[j][i] = (DataByte(data, at) >> (j % 8)) & 1;
    }
  }
  // Wide 16-row displays emit rows 0 to 15, wide 8-row ones rows 8 to 15, and everything else rows
  // 0 to 7; fewer than 16 rows leave the tail of the output zero.
  int first = 0, last = 7;
  if (!narrow && rows == 16) last = 15;
  if (!narrow && rows == 8) first = 8, last = 15;
  std::array<std::uint8_t, kLcdData> out{};
  for (int row = first, n = 0; row <= last; ++row, ++n) PackRow(p[row], out.data() + 8 * n);
  return out;
}

std::array<std::uint8_t, kLcdData> ConvertLcdType12(std::span<const std::uint8_t, kLcdHeader> header,
                                                    std::span<const std::uint8_t> data) {
  constexpr std::size_t kCells = 320, kRowCells = 20;
  // Room behind the work area, so that rows starting late read filler, never past the end.
  std::vector<std::uint8_t> cells(kCells + 64 + kRowCells * 16, 0);
  // The filler 0x5A has bit 0 clear, so cells that no data covers pack as 0.
  std::fill_n(cells.begin(), kCells, 0x5A);
  const int mode = header[4] & 0x0F;
  // Mode 5 fills 16 rows of 20 cells from bytes 3r to 3r + 2; other modes fill 11 rows of 16 cells
  // from bytes 2r and 2r + 1.
  if (mode == 5) {
    for (std::size_t r = 0; r < 16; ++r)
      for (std::size_t k = 0; k < 20; ++k) cells[r * kRowCells + k] = (DataByte(data, 3 * r + k / 8) >> (k % 8)) & 1;
  } else {
    for (std::size_t r = 0; r < 11; ++r)
      for (std::size_t k = 0; k < 16; ++k) cells[r * kRowCells + k] = (DataByte(data, 2 * r + k / 8) >> (k % 8)) & 1;
  }
  std::array<std::uint8_t, kLcdData> out{};
  const int rows = std::min<int>(header[2], 16);
  for (int i = 0; i < rows; ++i) PackRow(cells.data() + kRowCells * static_cast<std::size_t>(i), out.data() + 8 * i);
  return out;
}

void CloseLcdSimulator() {
  const plat::msg::Handle simulator = plat::msg::FindWindow("AfxWnd42s", "Varnek LCD Simulator");
  if (simulator != 0) plat::msg::PostMessage(simulator, kCloseLcdSimulatorMessage, 0, 0);
}

}  // namespace spindle

using namespace spindle;

extern "C" {

void Initialize(int lcdType) {
  ExportScope scope;
  const int previous = gLcdType;
  gLcdType = lcdType;
  gLcdFlag = false;
  // Only a run interrupted here is restarted at the end.
  const bool running = (Read_system_resource(kControlPort) & kRunning) != 0;
  if (running) EMU_STOP();
  SetCoreControl(0x04, 0);
  switch (lcdType) {
    case 3:
      Write_data_space_resource(kLcdSetup3, static_cast<std::uint8_t>((Read_data_space_resource(kLcdSetup3) & 0xFE) | 2));
      SetCoreControl(0, 0x04);
      Probe55AA(3);
      break;
    case 9:
      SetCoreControl(0, 0x06);
      gLcdFlag = true;
      // A failed probe restores bit 0x02 and turns conversion off; when switching from another
      // type, type 9 probes a second time whatever the first result was.
      if (!Probe55AA(9)) {
        SetCoreControl(0x02, 0);
        gLcdFlag = false;
      }
      if (previous != 9) Probe55AA(9);
      break;
    case 12:
      SetCoreControl(0, 0x06);
      gLcdFlag = true;
      Probe55AA(12);
      break;
    default:
      Write_data_space_resource(kLcdSetupOther, static_cast<std::uint8_t>(Read_data_space_resource(kLcdSetupOther) | 0x20));
      SetCoreControl(0, 0x04);
      Probe55AA(lcdType);
      break;
  }
  if (running) EMU_START();
}

int LCDInitialize(std::uint32_t setting, int* comNumber) {
  ExportScope scope;
  if ((Read_system_resource(kUcStatus) & kLcdUnavailable) != 0) {
    *comNumber = 0;
    return 1;
  }
  if (OnAdaptor()) {
    // The LCD type is bits 8 to 15 of setting, so 0x0900 selects type 9.
    Initialize(static_cast<int>((setting >> 8) & 0xFF));
    return LCDGetCOMNumber(comNumber);
  }
  // The driver gets setting with its low byte replaced by the port; 0x0C00 on port 3 becomes
  // 0x0C03.
  const std::uint32_t withPort = (setting & ~0xFFu) | (static_cast<std::uint32_t>(getport()) & 0xFF);
  std::uint8_t answer = 0;
  const bool ok = DriverRequestOf(kDriverLcdInitialize, Le({{withPort, 4}}), &answer);
  *comNumber = answer;
  return ok ? 1 : 0;
}

int LCDGetCOMNumber(int* comNumber) {
  if (!OnAdaptor()) return 0;
  std::uint8_t com = 0;
  *comNumber = 0;
  const int result = ExchangeShort(0x40, 0xA0, 1, &com);
  *comNumber = com;
  return result;
}

int LCDReadBlock(int size, std::uint8_t* destination) {
  ExportScope scope;
  // With the LCD unavailable, the 128 bytes are zeroed and 0x55AA is returned; a size of 0 only
  // writes the 0x55, 0xAA marker.
  if ((Read_system_resource(kUcStatus) & kLcdUnavailable) != 0) {
    std::fill_n(destination, kLcdData, 0);
    return 0x55AA;
  }
  if (size == 0) {
    destination[0] = 0x55;
    destination[1] = 0xAA;
    return 1;
  }
  if (size < 0) return 0;
  if (!OnAdaptor()) {
    // On the driver the caller's block holds 1,280 bytes.
    std::uint32_t returned = 0;
    DriverRequestInto(kDriverLcdReadBlock, Le({{static_cast<std::uint32_t>(size / 8), 4}}),
                      std::span(destination, kLcdDriverBlock), returned);
    return static_cast<int>(returned);
  }
  std::array<std::uint8_t, kLcdHeader> header{};
  std::size_t s = static_cast<std::size_t>(size);
  if (gLcdFlag) {
    // The header sizes the read to match the converters: type 9 takes header[3] bytes in narrow
    // modes and twice that otherwise; type 12 takes 48 bytes in mode 5 (16 rows of 3) and 22
    // otherwise (11 of 2).
    if (Probe(gLcdType, header.data()) == 0) return 0;
    const int mode = header[4] & 0x0F;
    if (gLcdType == 9) s = mode == 2 || mode == 3 ? header[3] : 2u * header[3];
    if (gLcdType == 12) s = mode == 5 ? 48 : 22;
  }
  // Capped at 256 bytes; the zeroed buffer and the full-length data span let the converters read
  // past what arrived as zeros.
  s = std::min(s, kLcdMaxBlock);
  std::vector<std::uint8_t> buffer(kLcdHeader + kLcdMaxBlock, 0);
  const std::uint8_t type = static_cast<std::uint8_t>(gLcdType);
  const int result = Exchange(0x41, static_cast<std::uint16_t>(s + kLcdHeader), std::span(&type, 1), 0xA1,
                              s + kLcdHeader, buffer.data());
  const std::span<const std::uint8_t> data(buffer.data() + kLcdHeader, kLcdMaxBlock);
  const std::span<const std::uint8_t, kLcdHeader> replyHeader(buffer.data(), kLcdHeader);
  if (gLcdFlag && (gLcdType == 9 || gLcdType == 12)) {
    const auto rows = gLcdType == 9 ? ConvertLcdType9(replyHeader, data) : ConvertLcdType12(replyHeader, data);
    std::copy(rows.begin(), rows.end(), destination);
  } else {
    std::copy_n(data.begin(), std::min(s, kLcdData), destination);  // the caller's block holds 128 bytes
  }
  return result;
}

std::uint8_t LCDVK33ChangingCOM() {
  ExportScope scope;
  if (OnAdaptor()) {
    std::uint8_t value = 0xFF;
    // Failure gives 0xFF; the type travels as the exchange parameter.
    if (Exchange(0x42, static_cast<std::uint16_t>(gLcdType), {}, 0xB2, 1, &value) == 0) return 0xFF;
    return value;
  }
  std::uint8_t answer = 0;
  DriverRequestOf(kDriverLcdChangingCom, std::vector<std::uint8_t>(6, 0), &answer);
  return answer;
}

int Write_serial_data(std::uint16_t address, std::uint32_t length, const std::uint8_t* data) {
  ExportScope scope;
  // Off the adaptor every byte goes to the same address one at a time; the adaptor path also sends
  // each piece to address and stops at the first zero result.
  if (!OnAdaptor()) {
    for (std::uint32_t i = 0; i < length; ++i) Write_data_space_resource(address, data[i]);
    return 1;
  }
  int result = 1;
  for (std::uint32_t done = 0; done < length && result != 0; done += kMaxSerialWrite) {
    const std::uint32_t piece = std::min<std::uint32_t>(kMaxSerialWrite, length - done);
    result = SendAdaptorBlock(0x34, address, 1, piece, data + done);
  }
  return result;
}

int Read_serial_data(std::uint16_t address, std::uint32_t length, std::uint8_t* buffer) {
  ExportScope scope;
  if (!OnAdaptor()) {
    for (std::uint32_t i = 0; i < length; ++i) buffer[i] = Read_data_space_resource(address);
    return 1;
  }
  int result = 1;
  for (std::uint32_t done = 0; done < length && result != 0; done += kMaxSerialRead) {
    const std::uint32_t piece = std::min<std::uint32_t>(kMaxSerialRead, length - done);
    // The piece length goes little-endian, so 65532 is sent as 0xFC, 0xFF.
    const std::uint8_t count[2] = {static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(piece >> 8)};
    result = Exchange(0x25, address, count, 0xC5, piece, buffer + done);
  }
  return result;
}

}  // extern "C"
