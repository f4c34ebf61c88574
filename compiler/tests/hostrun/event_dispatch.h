// The board's way to an Event procedure, as the host run takes it: the event
// table and dispatchers of the final C file that the IDE's event-OS generator
// writes around brisbc's C, and each event's peripheral id, number and group.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace hostrun {

// A text in lower case, as names of programs and scenarios are compared.
std::string Lower(std::string s);

inline constexpr int kEventGroups = 8;

struct EventDispatch {
  std::vector<unsigned> table;  // "DW" words: the peripheral id * 8 in the high byte, its first jump entry low
  std::vector<int> jumps;       // per jump entry: the dispatcher it reaches; -1: back to the event OS
  std::vector<std::array<std::string, kEventGroups>> dispatchers;  // per group bit: the C function it calls
  std::string error;            // a jump to no dispatcher, a dispatcher that does not test the group bits
                                // from 0 to 7 or calls for one another procedure than its group's own, or
                                // a table that cannot be read
};

// The dispatch of a final C file.
EventDispatch ReadEventDispatch(const std::string& finalText);

struct BoardEvent {
  unsigned id = 0, number = 0, group = 0;  // number from 0, as the jump entries count it
};

// "<peripheral> <event> <id> <number> <group>" lines, by lower-case "<peripheral>.<event>".
std::map<std::string, BoardEvent> ReadBoardEvents(const std::string& lines);

// What the host run knows of a program's event OS.
struct EventOs {
  EventDispatch dispatch;
  std::map<std::string, BoardEvent> events;
};

// The C of the dispatch for the host layer (host_scenario.h).
std::string EventDispatchC(const EventDispatch& dispatch);

}  // namespace hostrun
