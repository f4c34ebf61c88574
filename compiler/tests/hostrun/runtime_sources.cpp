/*
 * Prepares the run-time's C text for the host run. WithoutDefinitions scans the C by hand,
 * tracking comments, quoted text, directives and brace depth, and cuts out the bodies of chosen
 * top-level functions while copying everything else unchanged. AssemblyReplaced rewrites each
 * "#asm" block from its trimmed lines: WithoutAssembly empties every block, and ChipFinalC turns
 * Main's "jmp $" wait into a call of _host_main_ended. Fixed tables give the routines the host
 * layer replaces, where each register is placed, and the calls it watches.
 */
#include "runtime_sources.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace hostrun {
namespace {

constexpr int kModuleIds = 32;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The name of the function a declaration declares: the identifier before its
// first parenthesis.
std::string DeclaredName(const std::string& code) {
  // The name is found by backing up from the first parenthesis over spaces, then over name
  // characters: "void _EIDI (void)" gives "_EIDI". With no parenthesis the result is "", the name
  // of no routine.
  const std::size_t paren = code.find('(');
  if (paren == std::string::npos) return "";
  std::size_t end = paren;
  while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
  std::size_t start = end;
  while (start > 0 && IsNameChar(code[start - 1])) --start;
  return code.substr(start, end - start);
}

// The search resumes after the inserted text, so a `to` that itself contains `from` is not
// replaced again and the loop ends.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

std::string WithoutDefinitions(const std::string& c, const std::set<std::string>& names,
                               std::set<std::string>* dropped) {
  std::string out;
  // declStart marks where the current top-level text began, including comments before it, so that
  // a kept declaration is copied out whole.
  std::size_t declStart = 0;  // where the declaration being read began
  std::string declCode;       // its text without comments
  int depth = 0;
  std::size_t bodyStart = std::string::npos;  // the dropped definition's start, while in its body
  bool lineStart = true;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const char ch = c[i];
    // Comments never reach declCode, so a name in a comment is not taken for the declared one. For
    // a line comment, `i` stops before the newline, which the next pass then sees and uses to set
    // lineStart.
    if (ch == '/' && i + 1 < c.size() && (c[i + 1] == '*' || c[i + 1] == '/')) {
      const bool block = c[i + 1] == '*';
      const std::size_t end = block ? c.find("*/", i + 2) : c.find('\n', i);
      i = end == std::string::npos ? c.size() : end + (block ? 1 : -1);
      continue;
    }
    // Braces and semicolons inside quotes do not count, and a backslash skips the character after
    // it.
    if (ch == '"' || ch == '\'') {
      std::size_t j = i + 1;
      while (j < c.size() && c[j] != ch) j += c[j] == '\\' ? 2 : 1;
      if (depth == 0) declCode += c.substr(i, j + 1 - i);
      i = j;
      lineStart = false;
      continue;
    }
    // '#' starts a directive only at the beginning of a line and at top level.
    if (ch == '#' && lineStart && depth == 0) {
      // A directive line (with its continuations) ends the declaration before it.
      std::size_t end = i;
      while ((end = c.find('\n', end)) != std::string::npos && end > 0 && c[end - 1] == '\\') ++end;
      i = end == std::string::npos ? c.size() : end;
      // Everything pending since declStart is emitted through the directive's final newline.
      out += c.substr(declStart, i + 1 - declStart);
      declStart = i + 1;
      declCode.clear();
      lineStart = true;
      continue;
    }
    if (ch == '\n') lineStart = true;
    else if (!std::isspace(static_cast<unsigned char>(ch))) lineStart = false;
    if (ch == '{') {
      // At a top-level opening brace, declCode holds the head without comments. If its name is to
      // be dropped, everything from declStart, including comments before it, is dropped with the
      // body.
      if (depth == 0 && names.count(DeclaredName(declCode))) {
        bodyStart = declStart;
        if (dropped) dropped->insert(DeclaredName(declCode));
      }
      ++depth;
    } else if (ch == '}') {
      if (--depth == 0) {
        // A kept block is emitted through its closing brace. A dropped one emits nothing, but a
        // separate prototype of the same function, ended by ';', stays.
        if (bodyStart == std::string::npos) out += c.substr(declStart, i + 1 - declStart);
        bodyStart = std::string::npos;
        declStart = i + 1;
        declCode.clear();
        continue;
      }
    } else if (ch == ';' && depth == 0) {
      out += c.substr(declStart, i + 1 - declStart);
      declStart = i + 1;
      declCode.clear();
      continue;
    }
    if (depth == 0) declCode += ch;
  }
  // Any text after the last declaration, such as trailing comments or spaces, is kept.
  if (declStart < c.size()) out += c.substr(declStart);
  return out;
}

const std::map<std::string, std::set<std::string>>& HostLayerRoutines() {
  static const std::map<std::string, std::set<std::string>> routines = {
      {"master_os.c", {"_EIDI", "_wait_1ms"}},
  };
  return routines;
}

// Each entry pairs the exact definition text that the host run turns into a declaration with its
// chip address. system.c's three converter registers take consecutive bytes: control, then high,
// then low.
const std::vector<ChipRegister>& ChipRegisters() {
  // The board's timer is the chip's 16-bit timer 1 (TCNT1), counting at an
  // eighth of the 16 MHz clock: 2,000,000 ticks a second, as on the board.
  // The board's ports are the chip's general purpose registers, where the
  // pin board (standins/pinboard) puts its lines and devices; the debug
  // channel's two registers, the module bus's, the buzzer's, the analog
  // converter's and the persistent memory's lie where the chip has none.
  static const std::vector<ChipRegister> registers = {
      {"timer.c", "volatile unsigned int _timer_ticks;", "_timer_ticks", 0x84},
      {"serial.c", "volatile unsigned char _serial_port;", "_serial_port", kSerialPortAddress},
      {"i2c.c", "volatile unsigned char _i2c_port;", "_i2c_port", kI2CPortAddress},
      {"i2c.c", "volatile unsigned char _i2c_board_port;", "_i2c_board_port", kBoardBusAddress},
      {"debug_channel.c", "volatile unsigned char _debug_port;", "_debug_port", kTerminalByteAddress},
      {"debug_channel.c", "volatile unsigned char _debug_ready;", "_debug_ready", kTerminalStateAddress},
      {"module_bus.c", "volatile unsigned char _bus_port;", "_bus_port", kModuleBusAddress},
      {"sound.c", "volatile unsigned int _beep_frequency;", "_beep_frequency", kToneAddress},
      {"system.c", "volatile unsigned char _adc_control;", "_adc_control", kConverterControlAddress},
      {"system.c", "volatile unsigned char _adc_high;", "_adc_high", kConverterControlAddress + 1},
      {"system.c", "volatile unsigned char _adc_low;", "_adc_low", kConverterControlAddress + 2},
      {"memory.c", "volatile unsigned int _memory_address;", "_memory_address", kMemoryAddressAddress},
      {"memory.c", "volatile unsigned char _memory_data;", "_memory_data", kMemoryDataAddress},
  };
  return registers;
}

const std::set<std::string>& HostLayerWatches() {
  static const std::set<std::string> watched = {"_SER_OUT_BEGIN", "_SER_OUT_END", "_PEEK", "_POKE"};
  return watched;
}

namespace {

// `c` with each assembly block ("#asm" to "#endasm") replaced by what
// `replace` makes of its lines (trimmed).
template <typename Replace>
std::string AssemblyReplaced(const std::string& c, Replace replace) {
  std::string out;
  std::istringstream lines(c);
  std::vector<std::string> block;
  bool inAssembly = false;
  for (std::string line; std::getline(lines, line);) {
    // Trailing carriage returns are trimmed too, so CRLF files match "#asm". A blank line trims to
    // "".
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::size_t start = line.find_first_not_of(" \t");
    const std::string trimmed = end == std::string::npos ? "" : line.substr(start, end + 1 - start);
    if (trimmed == "#asm") {
      inAssembly = true;
      block.clear();
    } else if (trimmed == "#endasm") {
      inAssembly = false;
      // The replacement stands where the whole block was; the "#asm" and "#endasm" lines
      // themselves never reach `out`.
      out += replace(block);
    } else if (inAssembly) {
      if (!trimmed.empty()) block.push_back(trimmed);
    } else {
      out += line + "\n";
    }
  }
  return out;
}

}  // namespace

std::string WithoutAssembly(const std::string& c) {
  return AssemblyReplaced(c, [](const std::vector<std::string>&) { return std::string(); });
}

std::string ChipFinalC(const std::string& finalText, std::string& error) {
  int waits = 0;
  const std::string c = AssemblyReplaced(finalText, [&](const std::vector<std::string>& block) {
    // Only a block that is exactly the one line "jmp $" becomes the call. Every other block, such
    // as the tables and dispatchers, becomes nothing.
    if (block != std::vector<std::string>{"jmp $"}) return std::string();
    ++waits;
    return std::string("{ void _host_main_ended(void); _host_main_ended(); }\n");
  });
  // Exactly one wait is required. With zero or two, the text is still returned, but `error` gives
  // the count.
  error = waits == 1 ? "" : "the final C file has " + std::to_string(waits) + " waits for events after Main, not one";
  return c;
}

std::string ForEveryModuleId(const std::string& templateText) {
  std::string all;
  // For example, "int m@ID@;" yields 32 lines, "int m0;" through "int m31;".
  for (int id = 0; id < kModuleIds; ++id) all += Replaced(templateText, "@ID@", std::to_string(id)) + "\n";
  return all;
}

}  // namespace hostrun
