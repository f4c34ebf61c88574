/*
 * Reads a final C file's event OS line by line: the table's DW words after "ORG 0000H", the jump
 * entries after "ORG 0021H", and each dispatcher function's group-bit tests and calls. Any other
 * ORG, or "#endasm", ends the section being read. Only the first inconsistency found is kept as
 * the error. EventDispatchC writes the result back out as C arrays for the host layer, and
 * ReadBoardEvents keys each event's id, number and group by its lower-case peripheral and event
 * name.
 */
#include "event_dispatch.h"

#include <cctype>
#include <regex>
#include <sstream>

namespace hostrun {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

namespace {
// The C name of the Event procedure that the dispatcher labelled
// "<prefix><number>" calls for a group bit: "_<prefix>_<number>_<A + bit>".
std::string GroupProcedure(const std::string& dispatcher, int group) {
  // The split falls after the label's last non-digit: for "EV12" the prefix is "EV" and the number
  // "12", so group 3 gives "_EV_12_D". An all-digit label gives npos + 1, which wraps to 0,
  // leaving the prefix empty.
  const std::size_t digits = dispatcher.find_last_not_of("0123456789") + 1;
  return "_" + dispatcher.substr(0, digits) + "_" + dispatcher.substr(digits) + "_" + static_cast<char>('A' + group);
}
}  // namespace

EventDispatch ReadEventDispatch(const std::string& text) {
  EventDispatch d;
  std::istringstream lines(text);
  enum { kNone, kTable, kJumps, kDispatcher } place = kNone;
  std::vector<std::string> jumpLabels;
  std::map<std::string, int> labels;
  int group = -1;
  std::string dispatcher;  // the label of the dispatcher being read
  int nextBit = 0;         // the group bit it tests next
  // Set by the function's signature line, so only the label that follows it is taken as a
  // dispatcher's label.
  bool dispatcherFunction = false;  // inside "void _event_<label>()", before its label
  const std::regex function(R"(void\s+_event_\w+\s*\(\s*\)\s*)");
  const std::regex dw(R"(\s*DW\s+([0-9A-Fa-f]+)H\s*)"), jmp(R"(\s*jmp\s+(\w+)\s*)", std::regex::icase),
      label(R"((\w+):\s*)"), test(R"(\s*SZ\s+\[28H\]\.([0-7])\s*)"), call(R"(\s*CALL\s+_(\w+)\s*)");
  for (std::string line; std::getline(lines, line);) {
    // A carriage return from CRLF text would stop the anchored regex_match patterns from matching.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (std::regex_match(line, function)) dispatcherFunction = true;
    else if (line.find("ORG 0000H") != std::string::npos) place = kTable, dispatcherFunction = false;
    else if (line.find("ORG 0021H") != std::string::npos) place = kJumps;
    else if (line.find("ORG ") != std::string::npos || line == "#endasm") {
      // A dispatcher that stops before bit 7 is caught only when its section ends.
      if (place == kDispatcher && nextBit != kEventGroups && d.error.empty())
        d.error = "the dispatcher " + dispatcher + " tests " + std::to_string(nextBit) + " group bits, not " +
                  std::to_string(kEventGroups);
      place = kNone;
    }
    else if (place == kTable && std::regex_match(line, m, dw)) d.table.push_back(std::stoul(m[1].str(), nullptr, 16));
    else if (place == kJumps && std::regex_match(line, m, jmp)) jumpLabels.push_back(m[1].str());
    else if (dispatcherFunction && std::regex_match(line, m, label)) {
      dispatcherFunction = false;
      dispatcher = m[1].str();
      labels[dispatcher] = static_cast<int>(d.dispatchers.size());
      d.dispatchers.emplace_back();
      place = kDispatcher;
      group = -1;
      nextBit = 0;
    } else if (place == kDispatcher && std::regex_match(line, m, test)) {
      // The board's event OS tests the group bits from 0 to 7, each once.
      group = std::stoi(m[1].str());
      // nextBit moves on from the bit just read, so one gap or repeat yields one error rather than
      // one for every later bit.
      if (group != nextBit && d.error.empty())
        d.error = "the dispatcher " + dispatcher + " tests group bit " + std::to_string(group) + " where bit " +
                  std::to_string(nextBit) + " comes next";
      nextBit = group + 1;
    } else if (place == kDispatcher && group >= 0 && std::regex_match(line, m, call)) {
      // The assembler's name of a C function has one underscore more.
      const std::string own = GroupProcedure(dispatcher, group);
      // The regex drops one leading underscore, so the assembler's "CALL __EV_12_D" matches own
      // "_EV_12_D".
      if (m[1].str() == own)
        d.dispatchers.back()[static_cast<std::size_t>(group)] = own;
      else if (d.error.empty())
        d.error = "the dispatcher " + dispatcher + " calls " + m[1].str() + " for group bit " + std::to_string(group) +
                  ", whose procedure is " + own + ": an event of that group would run another's procedure";
      // Only the first CALL after a bit test is checked or kept.
      group = -1;
    }
  }
  for (const std::string& l : jumpLabels) {
    // This target maps to -1, the header's "back to the event OS".
    if (l == "0007H") {
      d.jumps.push_back(-1);
      continue;
    }
    const auto at = labels.find(l);
    if (at == labels.end() && d.error.empty()) d.error = "a jump entry of the event OS goes to " + l + ", which no dispatcher is";
    // An unknown label is also stored as -1, so the jumps still line up one to one with the listed
    // entries.
    d.jumps.push_back(at == labels.end() ? -1 : at->second);
  }
  return d;
}

std::map<std::string, BoardEvent> ReadBoardEvents(const std::string& text) {
  std::map<std::string, BoardEvent> events;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string peripheral, event;
    BoardEvent e;
    // Lines without five readable fields are skipped, and a repeated name keeps its last line.
    if (words >> peripheral >> event >> e.id >> e.number >> e.group) events[Lower(peripheral + "." + event)] = e;
  }
  return events;
}

std::string EventDispatchC(const EventDispatch& d) {
  std::ostringstream c;
  // Declares each called function so its name can initialise the dispatcher array below.
  for (const auto& calls : d.dispatchers)
    for (const std::string& f : calls)
      if (!f.empty()) c << "void " << f << "(void);\n";
  c << "const unsigned int host_event_table[] = {";
  for (unsigned w : d.table) c << w << "U,";
  // An empty table gets a single 0 so the initializer is not empty; the count still says 0.
  c << (d.table.empty() ? "0" : "") << "};\nconst unsigned char host_event_table_count = " << d.table.size() << ";\n";
  c << "const signed char host_jump_entries[] = {";
  for (int j : d.jumps) c << j << ",";
  c << (d.jumps.empty() ? "0" : "") << "};\nconst unsigned char host_jump_entry_count = " << d.jumps.size() << ";\n";
  c << "const struct host_dispatcher host_dispatchers[] = {";
  for (const auto& calls : d.dispatchers) {
    c << "{{";
    // A group with no procedure becomes 0, the null pointer that raise_event tests before calling.
    for (const std::string& f : calls) c << (f.empty() ? "0" : f) << ",";
    c << "}},";
  }
  c << (d.dispatchers.empty() ? "{{0}}" : "") << "};\n";
  return c.str();
}

}  // namespace hostrun
