/*
 * Walks the arguments in name and value pairs, every option taking exactly one value, and fills a
 * BoardOptions that starts from its defaults. The first bad name or value stops the parse with a
 * message in error. A repeated option overwrites the earlier one, except that --alarm adds to a
 * list. --refuse fills a map by command byte, so only a repeat of the same byte replaces.
 */
#include "board_options.h"

#include <charconv>

#include "servo_model.h"

namespace simboard {
namespace {

bool ParseInt(const std::string& text, int base, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  // The whole text must be the number: "12x" and "" fail, and from_chars takes no leading plus
  // sign.
  return ec == std::errc() && ptr == end && !text.empty();
}

// Empty parts are kept: "0,,1" gives "0", "", "1", and "" gives one empty part.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
    parts.push_back(text.substr(from, comma - from));
  parts.push_back(text.substr(from));
  return parts;
}

}  // namespace

std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& args, std::string& error) {
  BoardOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (i + 1 >= args.size()) {
      // A final argument with no value is named as lacking one if it starts with "--", else as
      // unknown.
      error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (name == "--id") {
      int id = 0;
      // "bad" sets only the flag and leaves idByte as it was.
      if (value == "bad") o.badId = true;
      else if (ParseInt(value, 10, id) && id >= 0 && id <= 255) o.idByte = static_cast<std::uint8_t>(id);
      else {
        error = "--id takes a number from 0 to 255 or \"bad\": " + value;
        return std::nullopt;
      }
    } else if (name == "--log") {
      o.logPath = value;
    } else if (name == "--script") {
      o.scriptPath = value;
    } else if (name == "--image") {
      o.imagePath = value;
    } else if (name == "--eeprom") {
      o.eepromPath = value;
    } else if (name == "--busy") {
      if (!ParseInt(value, 10, o.busyReplies) || o.busyReplies < 0) {
        error = "--busy takes a count: " + value;
        return std::nullopt;
      }
    } else if (name == "--refuse") {
      const auto colon = value.find(':');
      int cmd = 0;
      // The value must be hex digits, a colon, and exactly one letter: "D8:q" passes, while "D8:"
      // and "D8:qq" fail.
      if (colon == std::string::npos || colon + 2 != value.size() || !ParseInt(value.substr(0, colon), 16, cmd) ||
          cmd < 0 || cmd > 255) {
        error = "--refuse takes a hex command byte and a letter, as D8:q: " + value;
        return std::nullopt;
      }
      o.refusals[static_cast<std::uint8_t>(cmd)] = value[colon + 1];
    } else if (name == "--servo-lib") {
      o.servoLibPath = value;
    } else if (name == "--servo-modules") {
      // The defaults are dropped first, and the count is checked before each push, so no more than
      // kServoModules ids are kept.
      o.servoModuleIds.clear();
      for (const std::string& part : SplitAtCommas(value)) {
        int id = 0;
        if (!ParseInt(part, 10, id) || id < 0 || id > 255 || o.servoModuleIds.size() == kServoModules) {
          error = "--servo-modules takes one or two bus ids from 0 to 255, as 0,1: " + value;
          return std::nullopt;
        }
        o.servoModuleIds.push_back(static_cast<std::uint8_t>(id));
      }
    } else if (name == "--servo-version") {
      o.servoVersions = SplitAtCommas(value);
      for (const std::string& text : o.servoVersions)
        if (text.empty() || text.size() > 8 || o.servoVersions.size() > kServoModules) {
          error = "--servo-version takes one or two texts of 1 to 8 characters: " + value;
          return std::nullopt;
        }
    } else if (name == "--alarm") {
      // Command -1 means any command. "T" alone passes, "T:" fails because it is two characters
      // long, and "T:0" sets command 0.
      BoardOptions::Alarm alarm{value.empty() ? '?' : value[0], -1};
      const bool letterOk = alarm.letter == 'T' || alarm.letter == 'E' || alarm.letter == 'R' || alarm.letter == 'U';
      const bool restOk = value.size() == 1 ||
                          (value.size() > 2 && value[1] == ':' && ParseInt(value.substr(2), 10, alarm.command) &&
                           alarm.command >= 0 && alarm.command <= 255);
      if (!letterOk || !restOk) {
        error = "--alarm takes T, E, R or U and an optional command, as T:0: " + value;
        return std::nullopt;
      }
      // Alarms are kept in the order given.
      o.servoAlarms.push_back(alarm);
    } else {
      error = "unknown argument " + name;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace simboard
