// What a corpus program states in its comment lines: the refusal or the
// pieces of C that brisbc must give, the record its run must leave
// ("' host: "), its inputs, its events and its time limit; and the C file of
// that scenario for the host layer.
#pragma once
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

struct TimedEvent {
  long ms = 0;
  std::string name;  // "<peripheral>.<event>" as the program's Event procedure names it
};

struct Scenario {
  std::vector<std::string> expected;  // the record, line by line
  std::vector<PinBytes> serial, i2c;
  std::vector<unsigned char> debug, keys;
  std::vector<AdcValues> adc;
  std::vector<TimedEvent> events;
  std::vector<long> resets;  // when the board is reset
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

// The C file of the scenario for the program of `source`: the inputs the host layer still feeds, events with their peripheral ids,
// numbers and groups and the event OS's dispatch, and the modules of the
// peripheral ids. An event the program's peripherals do not have sets `error`.
std::string ScenarioC(const Scenario& scenario, const std::string& source, const EventOs& eventOs,
                      std::string& error);

}  // namespace hostrun
