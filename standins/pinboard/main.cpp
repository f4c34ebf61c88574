// pinboard <devices> <program.elf>: runs a program on the simulated chip
// (16 MHz) with devices at its board ports, until the chip sleeps with its
// interrupts off. What the chip sends on its UART goes to standard output
// as it comes; each thing a device saw goes there as a line "l <what>".
//
// The devices file, one line each:
//   port <name> <data address>                 a board port of eight lines
//   serial <port> <pin> <rate>[: <bytes>]      a serial peer, and what it sends
//   i2c <port> <data pin> <address>[: <bytes>] an I2C device, and what it answers
//   eeprom <port> <data pin> <address>         an I2C EEPROM of 256 bytes
// <bytes> are decimal numbers apart by spaces.
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_irq.h>

#include "board_port.h"
#include "i2c_bus.h"
#include "serial_peer.h"

namespace {

using namespace pinboard;

constexpr const char* kChip = "atmega1284";
constexpr uint32_t kFrequency = 16000000;

void Log(const std::string& what) {
  std::fflush(stdout);
  std::printf("\nl %s\n", what.c_str());
  std::fflush(stdout);
}

void UartByte(avr_irq_t*, uint32_t value, void*) { std::putchar(static_cast<int>(value & 0xFF)); }

struct Board {
  std::map<std::string, std::unique_ptr<BoardPort>> ports;
  std::vector<std::unique_ptr<SerialPeer>> peers;
  std::map<std::pair<std::string, int>, std::unique_ptr<I2CBus>> buses;
  int holders = 0;
};

std::vector<uint8_t> Bytes(std::istream& in) {
  std::vector<uint8_t> bytes;
  for (unsigned b; in >> b;) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

// The line's words before its colon and the bytes after it.
bool ReadDevices(const char* path, avr_t* avr, Board& board, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = std::string("cannot read ") + path;
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    std::istringstream words(line.substr(0, colon));
    std::istringstream rest(colon == std::string::npos ? "" : line.substr(colon + 1));
    std::string kind, port;
    words >> kind >> port;
    const auto found = board.ports.find(port);
    if (kind == "port") {
      unsigned address = 0;
      if (words >> std::hex >> address && address >= 0x20 && address < 0x100) {
        board.ports[port] = std::make_unique<BoardPort>(avr, static_cast<uint16_t>(address));
        continue;
      }
    } else if (found != board.ports.end() && kind == "serial") {
      int pin = -1;
      unsigned rate = 0;
      if (words >> pin >> rate && pin >= 0 && pin < 8 && rate > 0) {
        board.peers.push_back(
            std::make_unique<SerialPeer>(avr, *found->second, board.holders++, pin, rate, Bytes(rest), Log));
        continue;
      }
    } else if (found != board.ports.end() && (kind == "i2c" || kind == "eeprom")) {
      int pin = -1;
      unsigned address = 0;
      if (words >> pin >> address && pin >= 0 && pin < 7 && address < 256) {
        auto& bus = board.buses[{port, pin}];
        if (!bus) bus = std::make_unique<I2CBus>(*found->second, board.holders++, pin, Log);
        I2CDevice device;
        device.address = static_cast<uint8_t>(address & 0xFE);
        device.eeprom = kind == "eeprom";
        device.answers = Bytes(rest);
        bus->Add(std::move(device));
        continue;
      }
    }
    error = std::string(path) + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pinboard <devices> <program.elf>\n");
    return 2;
  }
  elf_firmware_t firmware{};
  if (elf_read_firmware(argv[2], &firmware) != 0) {
    std::fprintf(stderr, "pinboard: cannot load %s\n", argv[2]);
    return 1;
  }
  avr_t* avr = avr_make_mcu_by_name(kChip);
  if (!avr || avr_init(avr) != 0) {
    std::fprintf(stderr, "pinboard: no simulated %s\n", kChip);
    return 1;
  }
  avr->frequency = kFrequency;
  avr_load_firmware(avr, &firmware);
  avr->frequency = kFrequency;
  uint32_t flags = 0;
  avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
  flags &= ~AVR_UART_FLAG_STDIO;
  avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
  avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), UartByte, nullptr);
  Board board;
  std::string error;
  if (!ReadDevices(argv[1], avr, board, error)) {
    std::fprintf(stderr, "pinboard: %s\n", error.c_str());
    return 2;
  }
  int state;
  do {
    state = avr_run(avr);
  } while (state != cpu_Done && state != cpu_Crashed);
  for (auto& [where, bus] : board.buses) bus->Flush();
  std::fflush(stdout);
  return state == cpu_Crashed ? 1 : 0;
}
