#include "board_devices.h"

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "runtime_sources.h"

namespace hostrun {
namespace {

constexpr int kPortPins = 8;
// The highest data pin of a port bus: its clock is the pin after it.
constexpr int kLastBusPin = 6;
// The board's own EEPROM on its bus.
constexpr int kEepromAddress = 160;

std::string Hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

template <typename T>
std::string Numbers(const std::vector<T>& values) {
  std::string text;
  for (T v : values) text += " " + std::to_string(v);
  return text;
}

// The module bus and the declared modules that are plugged in: the keys go
// to their displays, the loads to their servo modules.
std::string ModuleDevices(const Scenario& scenario, const DeclaredModules& modules) {
  std::string d = "modules " + Hex(kModuleBusAddress) + "\n";
  std::map<int, std::vector<unsigned char>> keys = KeysOfDisplays(scenario, modules);
  for (const auto& [id, type] : modules) {
    if (scenario.absent.count(id)) continue;
    const std::string module = "module " + std::to_string(id) + " ";
    if (type == "lcd") {
      d += module + "lcd:" + Numbers(keys[id]) + "\n";
    } else if (type == "servo16") {
      d += module + "servo16\n";
      for (const ServoLoads& l : scenario.loads) {
        if (l.id != id) continue;
        d += module + "load " + std::to_string(l.channel) + ":";
        for (int v : l.values) d += " " + std::to_string(v);
        d += "\n";
      }
    } else if (type.rfind("servostrider", 0) == 0) {
      d += module + "strider\n";
    }
  }
  return d;
}

// The persistent memory as the download leaves it: the ROM data of the
// program's C ("//WriteROMData(<address>,<hex bytes>,<count>);" lines) from
// address 0 to its last byte, 0 where it gives none. Data past the memory
// makes it longer than the memory, which the pin board refuses.
std::vector<unsigned char> PersistentBytes(const std::string& cText) {
  std::vector<unsigned char> bytes;
  static const std::regex romLine(R"(//WriteROMData\((\d+),([0-9A-Fa-f ]*),(\d+)\);)");
  for (std::sregex_iterator it(cText.begin(), cText.end(), romLine), end; it != end; ++it) {
    std::size_t address = std::stoul((*it)[1].str());
    std::istringstream hex((*it)[2].str());
    for (std::string b; hex >> b; ++address) {
      if (address >= bytes.size()) bytes.resize(address + 1);
      bytes[address] = static_cast<unsigned char>(std::stoul(b, nullptr, 16));
    }
  }
  return bytes;
}

}  // namespace

std::string BoardDevices(const Scenario& scenario, const DeclaredModules& modules, const std::string& cText,
                         const ImageAddresses& at) {
  std::string d = "mailbox " + Hex(kReportCountAddress) + " " + Hex(kReportByteAddress) + "\n";
  d += "clock " + Hex(kClockAddress) + "\nreset " + Hex(kResetAddress) + "\nrecord " + Hex(kRecordAddress) + "\n";
  d += "port serial " + Hex(kSerialPortAddress) + "\nport i2c " + Hex(kI2CPortAddress) + "\nport board " +
       Hex(kBoardBusAddress) + "\n";
  d += "terminal " + Hex(kTerminalByteAddress) + " " + Hex(kTerminalStateAddress) + ":" + Numbers(scenario.debug) + "\n";
  d += "buzzer " + Hex(kToneAddress) + "\n";
  d += "memory " + Hex(kMemoryAddressAddress) + " " + Hex(kMemoryDataAddress) + ":" + Numbers(PersistentBytes(cText)) + "\n";
  d += "converter " + Hex(kConverterControlAddress) + " " + Hex(kConverterControlAddress + 1) + " " +
       Hex(kConverterControlAddress + 2) + "\n";
  std::map<int, std::vector<unsigned>> analog;  // an input's lines add up, in order
  for (const AdcValues& in : scenario.adc)
    analog[in.input].insert(analog[in.input].end(), in.values.begin(), in.values.end());
  for (const auto& [input, values] : analog) d += "analog " + std::to_string(input) + ":" + Numbers(values) + "\n";
  for (int pin = 0; pin < kPortPins; ++pin) {
    std::vector<unsigned char> input;
    for (const PinBytes& in : scenario.serial)
      if (in.pin == pin) input.insert(input.end(), in.bytes.begin(), in.bytes.end());
    d += "serial serial " + std::to_string(pin) + " at " + Hex(at.serialRate) + " on " + Hex(at.serialPin) + ":" +
         Numbers(input) + "\n";
  }
  // The buses the program starts: a bus on every pin would take the clock
  // of one for the data line of the next.
  std::set<int> buses;
  static const std::regex start(R"(_I2C_START\(\s*(\d+)\s*\))");
  for (auto it = std::sregex_iterator(cText.begin(), cText.end(), start); it != std::sregex_iterator(); ++it)
    buses.insert(std::stoi((*it)[1]));
  bool board = false;
  for (int bus : buses) {
    if (bus <= kLastBusPin)
      d += "bus i2c " + std::to_string(bus) + " " + std::to_string(bus) + "\n";
    else
      board = true;
  }
  if (board) d += "bus board 0 address\n";
  d += ModuleDevices(scenario, modules);
  // The board's EEPROM, unless the scenario states another device at its address.
  bool eepromStated = false;
  for (const PinBytes& in : scenario.i2c) eepromStated = eepromStated || in.pin == kEepromAddress;
  if (!eepromStated) d += "eeprom board 0 " + std::to_string(kEepromAddress) + "\n";
  for (const PinBytes& in : scenario.i2c) {
    if (in.pin <= kLastBusPin)
      d += "i2c i2c " + std::to_string(in.pin) + " any:" + Numbers(in.bytes) + "\n";
    else if (in.pin < 256)
      d += "i2c board 0 " + std::to_string(in.pin) + ":" + Numbers(in.bytes) + "\n";
  }
  return d;
}

}  // namespace hostrun
