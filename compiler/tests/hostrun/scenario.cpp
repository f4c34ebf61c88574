#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

namespace hostrun {
namespace {

bool ParseNumber(const std::string& text, long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

// "<kind> [<number>...]: <rest>" of an input line.
bool SplitInput(const std::string& text, std::string& kind, std::vector<long>& numbers, std::string& rest) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::istringstream head(text.substr(0, colon));
  head >> kind;
  for (std::string numberText; head >> numberText;) {
    numbers.push_back(0);
    if (!ParseNumber(numberText, numbers.back())) return false;
  }
  rest = text.substr(colon + 1);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return true;
}

// "<values>": whole numbers from `low` to `high` apart by spaces.
bool ParseValues(const std::string& text, long low, long high, std::vector<long>& values) {
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    long v = 0;
    const bool negative = w[0] == '-';
    if (!ParseNumber(negative ? w.substr(1) : w, v)) return false;
    v = negative ? -v : v;
    if (v < low || v > high) return false;
    values.push_back(v);
  }
  return true;
}

std::vector<unsigned char>& BytesOfPin(std::vector<PinBytes>& inputs, int pin) {
  for (PinBytes& p : inputs)
    if (p.pin == pin) return p.bytes;
  inputs.push_back({pin, {}});
  return inputs.back().bytes;
}

std::string ReadInput(Scenario& s, const std::string& text) {
  std::string kind, rest;
  std::vector<long> numbers;
  if (!SplitInput(text, kind, numbers, rest)) return "cannot read the input line";
  const long number = numbers.empty() ? 0 : numbers[0];
  std::vector<long> values;
  if (kind == "adc") {
    if (numbers.size() != 1) return "an analog input needs its number";
    if (!ParseValues(rest, 0, 65535, values)) return "an analog value is a number 0 to 65535";
    s.adc.push_back({static_cast<int>(number), {values.begin(), values.end()}});
    return "";
  }
  if (kind == "load") {
    if (numbers.size() != 2 || numbers[0] >= kModuleIds || numbers[1] >= kServoChannels)
      return "a load is given for a module id (0 to 31) and a channel (0 to 15)";
    if (!ParseValues(rest, -32768, 32767, values) || values.empty()) return "a load is a number -32768 to 32767";
    s.loads.push_back({static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), {values.begin(), values.end()}});
    return "";
  }
  std::vector<unsigned char> bytes;
  if (!ParseBytes(rest, bytes)) return "cannot read the bytes";
  if (kind == "key") {
    if (numbers.size() > 1 || (numbers.size() == 1 && number >= kModuleIds))
      return "keys are given for a display's id (0 to 31), or without one";
    s.keys.push_back({numbers.empty() ? -1 : static_cast<int>(number), bytes});
    return "";
  }
  const bool pinned = kind == "serial" || kind == "i2c";
  if (numbers.size() != (pinned ? 1u : 0u)) return pinned ? "the input needs its pin" : "the input takes no number";
  std::vector<unsigned char>* to = nullptr;
  if (kind == "serial") to = &BytesOfPin(s.serial, static_cast<int>(number));
  else if (kind == "i2c") to = &BytesOfPin(s.i2c, static_cast<int>(number));
  else if (kind == "debug") {
    // One line is one input of the terminal, which the board receives as its
    // byte count and then its bytes.
    if (bytes.empty() || bytes.size() > 255) return "a debug input is 1 to 255 bytes";
    to = &s.debug;
    to->push_back(static_cast<unsigned char>(bytes.size()));
  }
  to->insert(to->end(), bytes.begin(), bytes.end());
  return "";
}

bool StartsWithInputKind(const std::string& text) {
  const std::string word = text.substr(0, text.find_first_of(" :"));
  for (const char* kind : {"serial", "i2c", "debug", "key", "adc", "load"})
    if (word == kind) return true;
  return false;
}

// The code point that starts at `at` of UTF-8 text, and its length in bytes;
// a byte that starts no sequence stands for itself.
char32_t CodePointAt(const std::string& text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) length = 1;
  if (length == 1) return lead;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (byte(at + i) & 0x3F);
  return c;
}

// A space, a digit, a mark or a symbol of any script: what may stand before a
// comment's first word (a list's number or bullet, a bracket, a no-break or
// an ideographic space) without making it another word.
bool BeforeAWord(char32_t c) {
  if (c < 0x80) return !std::isalpha(static_cast<int>(c));
  return c <= 0xBF || c == 0xD7 || c == 0xF7 || c == 0x1680 || (c >= 0x2000 && c <= 0x2BFF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE6F) || c == 0xFEFF ||
         (c >= 0xFF00 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

bool IsQuote(char32_t c) { return c == '\'' || c == '"' || c == '`' || (c >= 0x2018 && c <= 0x201F); }

// A character that shows nothing where it stands inside a word: a soft
// hyphen, a zero-width space or joiner, a word joiner, a byte-order mark.
bool Invisible(char32_t c) {
  return c == 0xAD || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

// The ASCII letter, in lower case, that `c` is or looks like in any editor
// (full-width Latin, Cyrillic and Greek letters drawn as Latin ones); 0 for
// any other character.
char LatinLookAlike(char32_t c) {
  if (c < 0x80) return std::isalpha(static_cast<int>(c)) ? static_cast<char>(std::tolower(static_cast<int>(c))) : 0;
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char>('a' + (c - 0xFF21));
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char>('a' + (c - 0xFF41));
  static const std::map<char32_t, char> kLookAlikes = {
      // Cyrillic
      {0x0410, 'a'}, {0x0430, 'a'}, {0x0412, 'b'}, {0x0421, 'c'}, {0x0441, 'c'}, {0x0415, 'e'}, {0x0435, 'e'},
      {0x041D, 'h'}, {0x04BB, 'h'}, {0x0406, 'i'}, {0x0456, 'i'}, {0x0408, 'j'}, {0x0458, 'j'}, {0x041A, 'k'},
      {0x041C, 'm'}, {0x041E, 'o'}, {0x043E, 'o'}, {0x0420, 'p'}, {0x0440, 'p'}, {0x0405, 's'}, {0x0455, 's'},
      {0x0422, 't'}, {0x0425, 'x'}, {0x0445, 'x'}, {0x0423, 'y'}, {0x0443, 'y'}, {0x0501, 'd'}, {0x051B, 'q'},
      {0x051D, 'w'},
      // Greek
      {0x0391, 'a'}, {0x0392, 'b'}, {0x0395, 'e'}, {0x0396, 'z'}, {0x0397, 'h'}, {0x0399, 'i'}, {0x039A, 'k'},
      {0x039C, 'm'}, {0x039D, 'n'}, {0x039F, 'o'}, {0x03BF, 'o'}, {0x03A1, 'p'}, {0x03A4, 't'}, {0x03A5, 'y'},
      {0x03A7, 'x'}, {0x03B9, 'i'}, {0x03BD, 'v'},
  };
  const auto it = kLookAlikes.find(c);
  return it == kLookAlikes.end() ? 0 : it->second;
}

// Whether a comment's first word begins with a scenario word (host, input,
// time, event, reset, absent, expect) in any letter case and with any ending
// ("Hosts", "expecting", "Timer", "InputLog"), whatever spaces, numbers or
// marks stand before it ("1. expect", "-expect", "(expect" and a no-break
// space all count): such a comment is read by the grammar or fails the run,
// so a scenario line misspelt is never taken for prose; nor is one written
// with an invisible character inside its word or a letter of another script
// that looks Latin ("ex\u200Bpect", a Cyrillic "е"). A word in quotes
// ("'TIME' is a word") is one named, not one used. `comment` is the text
// after the apostrophes.
bool BeginsWithScenarioWord(const std::string& comment) {
  std::size_t at = 0, length = 0;
  char32_t before = ' ';
  for (; at < comment.size(); at += length) {
    const char32_t c = CodePointAt(comment, at, length);
    if (!BeforeAWord(c)) break;
    before = c;
  }
  // The word as it looks: a character that shows nothing is passed over, a
  // letter drawn as a Latin one read as that letter, so that a line that
  // looks like a scenario line is read as one, or fails.
  std::string word;
  for (; at < comment.size(); at += length) {
    const char32_t c = CodePointAt(comment, at, length);
    if (Invisible(c)) continue;
    const char letter = LatinLookAlike(c);
    if (!letter) break;
    word += letter;
  }
  if (IsQuote(before) && at < comment.size() && IsQuote(CodePointAt(comment, at, length))) return false;
  for (const char* scenarioWord : {"host", "input", "time", "event", "reset", "absent", "expect"})
    if (word.rfind(scenarioWord, 0) == 0) return true;
  return false;
}

// The line's text after the apostrophes at `from`.
std::string AfterApostrophes(const std::string& line, std::size_t from) {
  const std::size_t at = line.find_first_not_of('\'', from);
  return at == std::string::npos ? "" : line.substr(at);
}

std::string ReadExpectation(Scenario& s, const std::string& rest, int number) {
  if (number != 1) return "a refusal to expect (\"' expect: <line> <text>\") is the program's first line";
  std::istringstream words(rest);
  words >> s.refusalLine;
  if (!words || s.refusalLine <= 0) return "a refusal to expect names its line: \"' expect: <line> <text>\"";
  std::getline(words >> std::ws, s.refusalText);
  return "";
}

// A comment line, read into `s` when it is written as a scenario line; other
// comments are left alone. `line` starts with its apostrophe; `number` counts from 1.
std::string ReadLine(Scenario& s, const std::string& line, int number) {
  if (!BeginsWithScenarioWord(AfterApostrophes(line, 0))) return "";
  const std::string host = "' host: ", input = "' input ", time = "' time: ", event = "' event ", reset = "' reset ",
                    absent = "' absent ", expect = "' expect: ", piece = "' expect C: ";
  if (line.rfind(host, 0) == 0 && line.size() > host.size()) {
    s.expected.push_back(line.substr(host.size()));
  } else if (line.rfind(expect, 0) == 0) {
    return ReadExpectation(s, line.substr(expect.size()), number);
  } else if (line.rfind(piece, 0) == 0 && line.size() > piece.size()) {
    s.cPieces.push_back(line.substr(piece.size()));
  } else if (line.rfind(input, 0) == 0 && StartsWithInputKind(line.substr(input.size()))) {
    return ReadInput(s, line.substr(input.size()));
  } else if (line.rfind(time, 0) == 0) {
    if (!ParseNumber(line.substr(time.size()), s.timeLimitMs) || s.timeLimitMs == 0)
      return "the time is a number of milliseconds above 0";
  } else if (line.rfind(event, 0) == 0 && line.size() > event.size() &&
             std::isdigit(static_cast<unsigned char>(line[event.size()]))) {
    const std::string rest = line.substr(event.size());
    const std::size_t colon = rest.find(": ");
    TimedEvent e;
    if (colon == std::string::npos || !ParseNumber(rest.substr(0, colon), e.ms)) return "cannot read the event line";
    e.name = rest.substr(colon + 2);
    s.events.push_back(e);
  } else if (line.rfind(reset, 0) == 0 && line.size() > reset.size() &&
             std::isdigit(static_cast<unsigned char>(line[reset.size()]))) {
    long ms = 0;
    if (!ParseNumber(line.substr(reset.size()), ms) || ms == 0) return "a reset is a number of milliseconds above 0";
    s.resets.push_back(ms);
  } else if (line.rfind(absent, 0) == 0 && line.size() > absent.size()) {
    long id = 0;
    if (!ParseNumber(line.substr(absent.size()), id) || id >= kModuleIds) return "an absent module is its id, 0 to 31";
    s.absent.insert(static_cast<int>(id));
  } else {
    return "a comment that begins with a scenario word is a scenario line, written in lower case with one space: "
           "\"' host: \", \"' input <kind> \", \"' time: \", \"' event <ms>: \", \"' reset <ms>\", \"' absent <id>\", "
           "\"' expect: \", \"' expect C: \"; begin any other comment with another word";
  }
  return "";
}

// Where the line's comment begins (its first apostrophe outside a text); npos: none.
std::size_t CommentStart(const std::string& line) {
  bool inText = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') inText = !inText;
    else if (line[i] == '\'' && !inText) return i;
  }
  return std::string::npos;
}

void WriteBytes(std::ostringstream& c, const std::string& name, const std::vector<unsigned char>& bytes) {
  c << "static const unsigned char " << name << "[] = {";
  for (unsigned char b : bytes) c << static_cast<unsigned>(b) << ",";
  c << (bytes.empty() ? "0" : "") << "};\n";
}

void WriteInputs(std::ostringstream& c, const std::string& name, const std::vector<PinBytes>& inputs) {
  for (std::size_t i = 0; i < inputs.size(); ++i) WriteBytes(c, name + std::to_string(i), inputs[i].bytes);
  c << "const struct host_input host_" << name << "_inputs[] = {";
  for (std::size_t i = 0; i < inputs.size(); ++i)
    c << "{" << inputs[i].pin << "," << name << i << "," << inputs[i].bytes.size() << "},";
  c << (inputs.empty() ? "{0}" : "") << "};\n";
  c << "const unsigned char host_" << name << "_input_count = " << inputs.size() << ";\n";
}

}  // namespace

bool ParseBytes(const std::string& text, std::vector<unsigned char>& bytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      bytes.insert(bytes.end(), text.begin() + static_cast<long>(i) + 1, text.begin() + static_cast<long>(close));
      i = close + 1;
    } else {
      std::size_t end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      long v = 0;
      if (!ParseNumber(text.substr(i, end - i), v) || v > 255) return false;
      bytes.push_back(static_cast<unsigned char>(v));
      i = end;
    }
  }
  return true;
}

Scenario ScenarioOf(const std::string& source) {
  Scenario s;
  std::istringstream lines(source);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t comment = CommentStart(line);
    if (comment == std::string::npos) continue;
    std::string why;
    if (comment == start) why = ReadLine(s, line.substr(start), number);
    else if (BeginsWithScenarioWord(AfterApostrophes(line, comment)))
      why = "a scenario line stands on a line of its own";
    if (!why.empty() && s.error.empty()) s.error = "line " + std::to_string(number) + ": " + why;
  }
  for (long ms : s.resets)
    if (ms > s.timeLimitMs && s.error.empty())
      s.error = "the reset at " + std::to_string(ms) + " ms comes after the time limit of " +
                std::to_string(s.timeLimitMs) + " ms";
  for (const TimedEvent& e : s.events)
    if (e.ms > s.timeLimitMs && s.error.empty())
      s.error = "the event " + e.name + " at " + std::to_string(e.ms) + " ms comes after the time limit of " +
                std::to_string(s.timeLimitMs) + " ms";
  return s;
}

DeclaredModules DeclaredModulesOf(const std::string& source) {
  DeclaredModules modules;
  const std::regex peripheral(R"(^[ \t]*peripheral[ \t]+\w+[ \t]+as[ \t]+(\w+)[ \t]*@[ \t]*(\d+))",
                              std::regex::icase | std::regex::multiline);
  for (std::sregex_iterator it(source.begin(), source.end(), peripheral), end; it != end; ++it) {
    const unsigned long id = std::stoul((*it)[2].str());
    if (id < kModuleIds) modules[static_cast<int>(id)] = Lower((*it)[1].str());
  }
  return modules;
}

std::map<int, std::vector<unsigned char>> KeysOfDisplays(const Scenario& s, const DeclaredModules& modules) {
  int lowest = -1;
  for (const auto& [id, type] : modules)
    if (type == "lcd" && lowest < 0) lowest = id;
  std::map<int, std::vector<unsigned char>> keys;
  for (const DisplayKeys& k : s.keys) {
    const int id = k.id < 0 ? lowest : k.id;
    const auto module = modules.find(id);
    if (module == modules.end() || module->second != "lcd") continue;
    keys[id].insert(keys[id].end(), k.keys.begin(), k.keys.end());
  }
  return keys;
}

std::string ScenarioC(const Scenario& s, const DeclaredModules& modules, const EventOs& eventOs,
                      std::string& error) {
  std::ostringstream c;
  c << "#include \"host_scenario.h\"\n";
  WriteInputs(c, "serial", s.serial);
  WriteInputs(c, "i2c", s.i2c);
  WriteBytes(c, "debug_bytes", s.debug);
  c << "const struct host_input host_debug_input = {0, debug_bytes, " << s.debug.size() << "};\n";

  // Events as the board raises them: by the peripheral's id, the event's
  // number and its group, through the event OS's table and dispatchers.
  if (!eventOs.dispatch.error.empty()) error = eventOs.dispatch.error;
  c << EventDispatchC(eventOs.dispatch);
  std::vector<TimedEvent> events = s.events;
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) { return a.ms < b.ms; });
  c << "const struct host_event host_events[] = {";
  for (const TimedEvent& e : events) {
    const auto board = eventOs.events.find(Lower(e.name));
    if (board == eventOs.events.end()) {
      if (error.empty()) error = "the program's peripherals have no event " + e.name;
      continue;
    }
    if (s.absent.count(board->second.id)) {
      if (error.empty())
        error = "the event " + e.name + " is raised by the module at id " + std::to_string(board->second.id) +
                ", which is stated absent: an absent module raises no event";
      continue;
    }
    c << "{" << e.ms << "UL," << board->second.id << "," << board->second.number << "," << board->second.group << ",\""
      << e.name << "\"},";
  }
  c << (events.empty() ? "{0}" : "") << "};\nconst unsigned char host_event_count = " << events.size() << ";\n";

  for (int id : s.absent)
    if (!modules.count(id) && error.empty())
      error = "the module stated absent at id " + std::to_string(id) + " is not declared";
  for (const ServoLoads& l : s.loads) {
    const auto module = modules.find(l.id);
    if ((module == modules.end() || module->second != "servo16") && error.empty())
      error = "the load at id " + std::to_string(l.id) + " is not a declared Servo16's";
  }
  for (const DisplayKeys& k : s.keys) {
    const auto module = modules.find(k.id);
    if (k.id >= 0 && (module == modules.end() || module->second != "lcd") && error.empty())
      error = "the keys at id " + std::to_string(k.id) + " are not a declared display's";
  }
  c << "const char *const host_module_name[32] = {";
  for (int id = 0; id < kModuleIds; ++id) {
    const auto module = modules.find(id);
    c << "\"" << (module == modules.end() ? "module" : module->second) << "\",";
  }
  c << "};\n";

  c << "const unsigned long host_time_limit_ms = " << s.timeLimitMs << "UL;\n";
  std::vector<long> resets = s.resets;
  std::sort(resets.begin(), resets.end());
  c << "const unsigned long host_resets[] = {";
  for (long ms : resets) c << ms << "UL,";
  c << (resets.empty() ? "0" : "") << "};\nconst unsigned char host_reset_count = " << resets.size() << ";\n";
  return c.str();
}

}  // namespace hostrun
