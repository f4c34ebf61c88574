// The run-time's C sources as the host run and the strict compile take them:
// without the routines the host layer still defines in their place, and the
// module routines of every peripheral id.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hostrun {

// `cText` without the definitions of the named functions (each from the end
// of the declaration before it through its closing brace); `dropped`, when
// given, receives the names whose definitions went.
std::string WithoutDefinitions(const std::string& cText, const std::set<std::string>& names,
                               std::set<std::string>* dropped = nullptr);

// The run-time's routines that the host layer defines in their place, by the
// run-time file's name.
const std::map<std::string, std::set<std::string>>& HostLayerRoutines();

// A register of the board that the run-time defines as a variable and the
// simulated chip has at a data address of its own: the host run makes the
// file's definition a declaration and places the name at that address.
struct ChipRegister {
  std::string file;
  std::string definition;  // its text in the file
  std::string name;
  unsigned address;  // in the simulated chip's data space
};
const std::vector<ChipRegister>& ChipRegisters();
// Where the board's ports lie on the simulated chip (GPIOR0 to GPIOR2).
constexpr unsigned kSerialPortAddress = 0x3E;
constexpr unsigned kI2CPortAddress = 0x4A;
constexpr unsigned kBoardBusAddress = 0x4B;
// The debug channel's byte and state registers.
constexpr unsigned kTerminalByteAddress = 0x2E;
constexpr unsigned kTerminalStateAddress = 0x2F;
// The module bus's register.
constexpr unsigned kModuleBusAddress = 0x30;
// The buzzer's frequency (16 bits, low byte first).
constexpr unsigned kToneAddress = 0x31;
// The analog converter's control, then its result's high and low bytes.
constexpr unsigned kConverterControlAddress = 0x58;
// The persistent memory's address (16 bits, low byte first) and data registers.
constexpr unsigned kMemoryAddressAddress = 0x33;
constexpr unsigned kMemoryDataAddress = 0x4F;
// The host layer's registers (HostLayerPlaces gives them to it): the
// devices' reports, the count waiting and the next byte (standins/pinboard/mailbox.h),
// the board's clock and its reset line (standins/pinboard/board_clock.h),
// and where the host layer writes the record.
constexpr unsigned kReportCountAddress = 0x2C;
constexpr unsigned kReportByteAddress = 0x2D;
constexpr unsigned kClockAddress = 0x39;
constexpr unsigned kResetAddress = 0x3A;
constexpr unsigned kRecordAddress = 0x52;

// The run-time's routines whose calls by the program the host layer sees
// (a program's image links them wrapped: __wrap_<name> in the host layer
// calls __real_<name>, the run-time's routine).
const std::set<std::string>& HostLayerWatches();

// `cText` without its blocks of the board's assembly ("#asm" to "#endasm"):
// the reset entry's jump to the event OS, whose place the host layer's start takes.
std::string WithoutAssembly(const std::string& cText);

// The final C file that the IDE's event-OS generator writes, as the chip
// builds it: the event OS's table and the dispatchers are the board's assembly
// (the host layer raises events through the tables read from them) and go;
// Main's closing wait for events ("jmp $") becomes the host layer's
// _host_main_ended. `error` says what the file lacks.
std::string ChipFinalC(const std::string& finalText, std::string& error);

// A module template ("@ID@" for the peripheral id) made for every id 0 to 31.
std::string ForEveryModuleId(const std::string& templateText);

}  // namespace hostrun
