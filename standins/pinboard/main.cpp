// pinboard <devices> <program.elf>: runs a program on the simulated chip
// (16 MHz) with devices at its board ports, until the chip sleeps with its
// interrupts off. What the chip sends on its UART goes to standard output
// as it comes; with `log`, each thing a device saw goes there as a line
// "l <what>".
//
// The devices file, one line each (addresses on the chip in hexadecimal):
//   port <name> <data address>                 a board port of eight lines
//   mailbox <count address> <data address>     where the chip reads the devices'
//                                              reports (mailbox.h)
//   serial <port> <pin> <rate>[: <bytes>]      a serial peer, and what it sends
//   serial <port> <pin> at <data address> [on <data address>][: <bytes>]
//                                              a serial peer at the rate whose code
//                                              (0 to 3: 2400 to 19200) lies there;
//                                              it sends only while the pin number
//                                              lies at the second address
//   bus <port> <data pin> [<tag> | address]    an I2C bus, its writes reported
//                                              with the tag (or their address byte)
//   i2c <port> <data pin> <address>|any[: <bytes>]
//                                              an I2C device, and what it answers
//                                              (any: see I2CDevice::anyAddress)
//   eeprom <port> <data pin> <address>         an I2C EEPROM of 256 bytes
//   terminal <byte address> <state address>[: <bytes>]
//                                              the debug channel's terminal, and
//                                              what it sends (terminal.h)
//   clock <register>                           where the chip reads the board's clock
//                                              (board_clock.h)
//   reset <register>                           the board's reset line: a write resets
//                                              the devices a reset reaches (the buzzer)
//   record <register>                          each byte written goes to standard output
//                                              at once, as the UART's do after their time
//   modules <data address>                     the module bus (module_bus.h)
//   module <id> ...                            a module on it (module_bus.h)
//   buzzer <data address>                      the buzzer's frequency register (buzzer.h)
//   converter <control> <high> <low>           the analog inputs' converter (analog_inputs.h)
//   analog <input>: <values>                   an input's values (0 to 65535), after its converter
//   memory <address register> <data register>[: <bytes>]
//                                              the persistent memory and its first bytes
//                                              (at most 256; persistent_memory.h)
//   log                                        each thing a device saw as a line
// <bytes> are decimal numbers apart by spaces. A register is one of the
// board's (20H to FFH) that neither the chip nor another line's device has: a
// line that cannot be read, or whose device would take a register it cannot
// have, ends the board before the program runs, named.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include "analog_inputs.h"
#include "board_clock.h"
#include "board_port.h"
#include "buzzer.h"
#include "i2c_bus.h"
#include "mailbox.h"
#include "module_bus.h"
#include "persistent_memory.h"
#include "serial_peer.h"
#include "terminal.h"

namespace {

using namespace pinboard;

constexpr const char* kChip = "atmega1284";
constexpr uint32_t kFrequency = 16000000;

bool logging = false;

void Log(const std::string& what) {
  if (!logging) return;
  std::fflush(stdout);
  std::printf("\nl %s\n", what.c_str());
  std::fflush(stdout);
}

void UartByte(avr_irq_t*, uint32_t value, void*) { std::putchar(static_cast<int>(value & 0xFF)); }

struct Board {
  std::unique_ptr<Mailbox> mailbox;
  std::map<std::string, std::unique_ptr<BoardPort>> ports;
  std::vector<std::unique_ptr<SerialPeer>> peers;
  std::unique_ptr<Terminal> terminal;
  std::map<std::pair<std::string, int>, std::unique_ptr<I2CBus>> buses;
  std::unique_ptr<ModuleBus> modules;
  std::unique_ptr<Buzzer> buzzer;
  std::unique_ptr<AnalogInputs> converter;
  std::unique_ptr<PersistentMemory> memory;
  int holders = 0;
  std::map<unsigned, int> registerLines;  // the registers devices took, and the line of each
  avr_t* avr = nullptr;
  std::unique_ptr<BoardClock> clock;

  void Post(const std::vector<uint8_t>& report) {
    if (mailbox) mailbox->Post(report);
  }
  uint32_t NowMs() const { return clock->NowMs(); }
  void Reset() {
    if (buzzer) buzzer->Reset();
  }
};

constexpr unsigned kRates[] = {2400, 4800, 9600, 19200};

void SerialReport(Board& board, int pin, int byte) {
  Log("serial " + std::to_string(pin) + ": " + (byte < 0 ? "a frame without its stop bit" : std::to_string(byte)));
  if (byte < 0)
    board.Post({'E', static_cast<uint8_t>(pin)});
  else
    board.Post({'S', static_cast<uint8_t>(pin), static_cast<uint8_t>(byte)});
}

void Post32(std::vector<uint8_t>& report, uint32_t v) {
  for (int i = 0; i < 4; ++i) report.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The bus on `pin` of `port`, made on first use; `tag` -1: not reported,
// 256: reported by the address byte.
I2CBus& Bus(avr_t*, Board& board, const std::string& port, BoardPort& lines, int pin, int tag) {
  auto& bus = board.buses[{port, pin}];
  if (!bus) {
    Board* b = &board;
    bus = std::make_unique<I2CBus>(
        lines, board.holders++, pin, Log,
        [b, tag](const std::vector<uint8_t>& bytes) {
          if (tag < 0) return;
          // The whole transaction, however long: a count of 32 bits.
          std::vector<uint8_t> report = {'I', static_cast<uint8_t>(tag == 256 ? bytes[0] : tag)};
          Post32(report, static_cast<uint32_t>(bytes.size()));
          report.insert(report.end(), bytes.begin(), bytes.end());
          b->Post(report);
        },
        [b, tag](uint8_t address) {
          if (tag >= 0) b->Post({'F', static_cast<uint8_t>(tag == 256 ? address : tag), address});
        },
        [b, tag](uint8_t address) {
          if (tag >= 0) b->Post({'N', static_cast<uint8_t>(tag == 256 ? address & 0xFE : tag), address});
        });
  }
  return *bus;
}

std::vector<uint8_t> Bytes(std::istream& in) {
  std::vector<uint8_t> bytes;
  for (unsigned b; in >> b;) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

// Hexadecimal data addresses of registers (TakeRegisters checks that they
// are the board's); false when one cannot be read.
template <typename... A>
bool Registers(std::istream& in, A&... addresses) {
  return (... && static_cast<bool>(in >> std::hex >> addresses));
}

// Takes the registers of the device of devices line `line` for it: each must
// be a register of the board's (20H to FFH) that neither the chip nor the
// device of another line reads or writes (the simulator would abort on it);
// `why` names the first that is not.
bool TakeRegisters(Board& board, int line, std::initializer_list<unsigned> registers, std::string& why) {
  char name[12];
  for (unsigned r : registers) {
    std::snprintf(name, sizeof name, "%X", r);
    const auto taken = board.registerLines.find(r);
    if (r < 0x20 || r >= 0x100)
      why = std::string(name) + " is no register of the board";
    else if (taken != board.registerLines.end())
      why = std::string(name) + (taken->second == line ? " is named twice"
                                                         : " is the register of line " + std::to_string(taken->second));
    else if (r == R_SREG || r == R_SPH || r == R_SPL || board.avr->io[AVR_DATA_TO_IO(r)].r.c ||
             board.avr->io[AVR_DATA_TO_IO(r)].w.c)
      why = std::string(name) + " is a register of the chip";
    else {
      board.registerLines[r] = line;
      continue;
    }
    std::erase_if(board.registerLines, [line](const auto& taken) { return taken.second == line; });
    return false;
  }
  return true;
}

// The line's words before its colon and the bytes after it.
bool ReadDevices(const char* path, avr_t* avr, Board& board, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = std::string("cannot read ") + path;
    return false;
  }
  int number = 0;
  std::string why;  // why the line's device cannot have its registers
  const auto take = [&](std::initializer_list<unsigned> registers) {
    return TakeRegisters(board, number, registers, why);
  };
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    std::istringstream words(line.substr(0, colon));
    std::istringstream rest(colon == std::string::npos ? "" : line.substr(colon + 1));
    std::string kind, port;
    words >> kind >> port;
    const auto found = board.ports.find(port);
    if (kind == "log" && port.empty()) {
      logging = true;
      continue;
    }
    if (kind == "clock" || kind == "reset" || kind == "record") {
      std::istringstream address(line.substr(kind.size()));
      unsigned at = 0;
      if (Registers(address, at) && take({at})) {
        if (kind == "clock") {
          board.clock->Place(static_cast<uint16_t>(at));
        } else if (kind == "record") {
          avr_register_io_write(avr, static_cast<uint16_t>(at), [](avr_t*, uint16_t, uint8_t v, void*) {
            std::putchar(v);
          }, nullptr);
        } else {
          Board* b = &board;
          avr_register_io_write(avr, static_cast<uint16_t>(at), [](avr_t*, uint16_t, uint8_t, void* self) {
            static_cast<Board*>(self)->Reset();
          }, b);
        }
        continue;
      }
    } else if (kind == "modules") {
      std::istringstream address(line.substr(kind.size()));
      unsigned at = 0;
      if (Registers(address, at) && !board.modules && take({at})) {
        Board* b = &board;
        board.modules = std::make_unique<ModuleBus>(
            avr, static_cast<uint16_t>(at), [b] { return b->NowMs(); },
            [b](const std::vector<uint8_t>& report) { b->Post(report); }, Log);
        continue;
      }
    } else if (kind == "module" && board.modules) {
      if (board.modules->Read(line.substr(kind.size()))) continue;
    } else if (kind == "port") {
      unsigned address = 0;
      if (Registers(words, address) && !board.ports.count(port) && take({address})) {
        board.ports[port] = std::make_unique<BoardPort>(avr, static_cast<uint16_t>(address));
        continue;
      }
    } else if (kind == "mailbox") {
      std::istringstream addresses(line.substr(kind.size()));
      unsigned count = 0, data = 0;
      if (Registers(addresses, count, data) && !board.mailbox && take({count, data})) {
        board.mailbox = std::make_unique<Mailbox>(avr, static_cast<uint16_t>(count), static_cast<uint16_t>(data));
        Board* b = &board;
        board.mailbox->OnEnd([b] {
          if (b->buzzer) b->buzzer->End();
        });
        continue;
      }
    } else if (kind == "terminal") {
      std::istringstream addresses(line.substr(kind.size(), colon == std::string::npos ? std::string::npos : colon - kind.size()));
      unsigned byte = 0, state = 0;
      if (Registers(addresses, byte, state) && !board.terminal && take({byte, state})) {
        Board* b = &board;
        board.terminal = std::make_unique<Terminal>(avr, static_cast<uint16_t>(byte), static_cast<uint16_t>(state),
                                                    Bytes(rest),
                                                    [b](uint8_t v) {
                                                      Log("debug: " + std::to_string(v));
                                                      b->Post({'D', v});
                                                    },
                                                    [b] { b->clock->PassIdleTime(); });
        continue;
      }
    } else if (kind == "buzzer") {
      std::istringstream address(line.substr(kind.size()));
      unsigned low = 0;
      if (Registers(address, low) && !board.buzzer && take({low, low + 1})) {
        Board* b = &board;
        board.buzzer = std::make_unique<Buzzer>(
            avr, static_cast<uint16_t>(low), [b] { return b->NowMs(); },
            [b](uint16_t frequency, uint32_t ms) {
              Log("beep: " + std::to_string(frequency) + " " + std::to_string(ms));
              std::vector<uint8_t> report = {'T', static_cast<uint8_t>(frequency), static_cast<uint8_t>(frequency >> 8)};
              Post32(report, ms);
              b->Post(report);
            });
        continue;
      }
    } else if (kind == "converter") {
      std::istringstream addresses(line.substr(kind.size()));
      unsigned control = 0, high = 0, low = 0;
      if (Registers(addresses, control, high, low) && !board.converter && take({control, high, low})) {
        Board* b = &board;
        board.converter = std::make_unique<AnalogInputs>(
            avr, static_cast<uint16_t>(control), static_cast<uint16_t>(high), static_cast<uint16_t>(low),
            [](int input, uint16_t value) { Log("adc " + std::to_string(input) + ": " + std::to_string(value)); },
            [b](int input) {
              Log("adc " + std::to_string(input) + ": no such input");
              b->Post({'A', static_cast<uint8_t>(input)});
            });
        continue;
      }
    } else if (kind == "analog" && board.converter && colon != std::string::npos) {
      char* end = nullptr;
      const long input = std::strtol(port.c_str(), &end, 10);
      std::vector<uint16_t> values;
      bool read = !port.empty() && *end == '\0' && input >= 0 && input < AnalogInputs::kInputs;
      for (long v; read && rest >> v;) {
        read = v >= 0 && v <= 0xFFFF;
        values.push_back(static_cast<uint16_t>(v));
      }
      if (read && rest.eof()) {
        board.converter->SetValues(static_cast<int>(input), std::move(values));
        continue;
      }
    } else if (kind == "memory") {
      std::istringstream addresses(line.substr(kind.size(), colon == std::string::npos ? std::string::npos : colon - kind.size()));
      unsigned address = 0, data = 0;
      const std::vector<uint8_t> initial = Bytes(rest);
      if (Registers(addresses, address, data) && initial.size() <= PersistentMemory::kBytes && !board.memory &&
          take({address, address + 1, data})) {
        Board* b = &board;
        board.memory = std::make_unique<PersistentMemory>(
            avr, static_cast<uint16_t>(address), static_cast<uint16_t>(data), initial,
            [b](uint8_t at, uint8_t value) {
              Log("poke " + std::to_string(at) + ": " + std::to_string(value));
              b->Post({'W', at, value});
            },
            [b](uint16_t at, bool write) {
              Log(std::string("memory: ") + (write ? "a write" : "a read") + " at " + std::to_string(at) + " refused");
              b->Post({'X', static_cast<uint8_t>(write), static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
            });
        continue;
      }
    } else if (found != board.ports.end() && kind == "serial") {
      int pin = -1;
      std::string rateWord;
      if (words >> pin >> rateWord && pin >= 0 && pin < 8) {
        std::function<unsigned()> rate;
        unsigned at = 0;
        if (rateWord == "at" && words >> std::hex >> at && at < 0x4000) {
          rate = [avr, at] {
            const uint8_t code = avr->data[at];
            return code < 4 ? kRates[code] : 0u;
          };
        } else if (const unsigned fixed = static_cast<unsigned>(std::strtoul(rateWord.c_str(), nullptr, 10))) {
          rate = [fixed] { return fixed; };
        }
        std::function<bool()> listening;
        std::string on;
        unsigned pinAt = 0;
        if (words >> on && on == "on" && words >> std::hex >> pinAt && pinAt < 0x4000)
          listening = [avr, pinAt, pin] { return avr->data[pinAt] == pin; };
        if (rate && (on.empty() || listening)) {
          Board* b = &board;
          board.peers.push_back(std::make_unique<SerialPeer>(
              avr, *found->second, board.holders++, pin, rate, Bytes(rest),
              [b](int p, int byte) { SerialReport(*b, p, byte); }, listening));
          continue;
        }
      }
    } else if (found != board.ports.end() && kind == "bus") {
      int pin = -1;
      std::string tag;
      if (words >> pin && pin >= 0 && pin < 7) {
        words >> tag;
        const int t = tag.empty() ? -1 : tag == "address" ? 256 : std::atoi(tag.c_str());
        if (t >= -1 && t <= 256) {
          Bus(avr, board, port, *found->second, pin, t);
          continue;
        }
      }
    } else if (found != board.ports.end() && (kind == "i2c" || kind == "eeprom")) {
      int pin = -1;
      std::string address;
      if (words >> pin >> address && pin >= 0 && pin < 7) {
        I2CDevice device;
        device.anyAddress = kind == "i2c" && address == "any";
        const unsigned a = static_cast<unsigned>(std::strtoul(address.c_str(), nullptr, 10));
        if (device.anyAddress || (a > 0 && a < 256)) {
          device.address = static_cast<uint8_t>(a & 0xFE);
          device.eeprom = kind == "eeprom";
          device.answers = Bytes(rest);
          Bus(avr, board, port, *found->second, pin, -1).Add(std::move(device));
          continue;
        }
      }
    }
    error = std::string(path) + ":" + std::to_string(number) + (why.empty() ? ": cannot read \"" : ": cannot use \"") +
            line + "\"" + (why.empty() ? "" : ": " + why);
    return false;
  }
  // A port polled again without a write, whose serial peers will not move
  // a line, lets the clock pass.
  for (auto& [name, port] : board.ports) {
    std::vector<SerialPeer*> peers;
    for (auto& peer : board.peers)
      if (&peer->port() == port.get()) peers.push_back(peer.get());
    if (peers.empty()) continue;
    BoardPort* lines = port.get();
    Board* b = &board;
    port->OnRead([b, lines, peers] {
      if (!lines->polled()) return;
      for (const SerialPeer* peer : peers)
        if (!peer->Idle()) return;
      b->clock->PassIdleTime();
    });
    port->OnWriteFirst([b](uint8_t) { b->clock->TakeBackIdleTime(); });
  }
  return true;
}

}  // namespace

// The simulator library keeps the chip and the image it read, with its
// symbol names, for the life of the process and gives no call that frees them
// all: a sanitizer build does not count what it holds as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsimavr.so\n"; }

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
  board.avr = avr;
  board.clock = std::make_unique<BoardClock>(avr);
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
  if (board.buzzer) board.buzzer->End();
  std::fflush(stdout);
  return state == cpu_Crashed ? 1 : 0;
}
