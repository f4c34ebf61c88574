// What a corpus program states in its comment lines: the refusal or the
// pieces of C that brisbc must give, the record its run must leave
// ("' host: "), its inputs, its events and its time limit; and the C file of
// that scenario for the host layer.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "event_dispatch.h"

namespace hostrun {

struct PinBytes {
  int pin = 0;
  std::vector<unsigned char> bytes;
};

struct AdcValues {
  int input = 0;
  std::vector<unsigned> values;
};

constexpr int kModuleIds = 32, kServoChannels = 16;

// What a servo module's channel reports as its load, read after read.
struct ServoLoads {
  int id = 0, channel = 0;
  std::vector<int> values;
};

struct TimedEvent {
  long ms = 0;
  std::string name;  // "<peripheral>.<event>" as the program's Event procedure names it
};

// Keys of a display's keypad, in the order of their lines; `id` -1: the old
// form without an id, for the display of the lowest id.
struct DisplayKeys {
  int id = -1;
  std::vector<unsigned char> keys;
};

struct Scenario {
  std::vector<std::string> expected;  // the record, line by line
  std::vector<PinBytes> serial, i2c;
  std::vector<unsigned char> debug;
  std::vector<DisplayKeys> keys;
  std::vector<AdcValues> adc;
  std::vector<TimedEvent> events;
  std::vector<long> resets;  // when the board is reset
  std::vector<ServoLoads> loads;
  std::set<int> absent;  // the ids of declared modules that are not plugged in
  long timeLimitMs = 60000;
  int refusalLine = 0;  // "' expect: <line> <text>": brisbc refuses the program at that line
  std::string refusalText;
  std::vector<std::string> cPieces;  // "' expect C: <text>": brisbc's C holds each
  std::string error;  // the first scenario line that could not be read, and why
  bool Runs() const { return !expected.empty(); }
};

Scenario ScenarioOf(const std::string& source);

// "<bytes>": quoted runs of characters and decimal byte values apart by spaces.
bool ParseBytes(const std::string& text, std::vector<unsigned char>& bytes);

// The modules a program's source declares: the module type of each
// peripheral id, in lower case.
using DeclaredModules = std::map<int, std::string>;
DeclaredModules DeclaredModulesOf(const std::string& source);

// The keys of each declared display: the lines that name its id, and the
// lines without an id for the display of the lowest id, in line order.
std::map<int, std::vector<unsigned char>> KeysOfDisplays(const Scenario& s, const DeclaredModules& modules);

// The C file of the scenario for a program which declares `modules`: the
// inputs the host layer still feeds, events with their peripheral ids, numbers
// and groups and the event OS's dispatch, and the module names of the
// peripheral ids. An event the program's peripherals do not have or that a
// module stated absent would raise, a module
// stated absent that the program does not declare, a load of anything but
// a declared Servo16 and keys of anything but a declared display set `error`.
std::string ScenarioC(const Scenario& s, const DeclaredModules& modules, const EventOs& eventOs,
                      std::string& error);

}  // namespace hostrun
