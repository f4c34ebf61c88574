// The simulated board's command line.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simboard {

struct BoardOptions {
  std::uint8_t idByte = 0;   // byte 0 of the state answer
  bool badId = false;        // byte 1 of the state answer is not zero
  std::string logPath;       // every packet in and out
  std::string scriptPath;    // what the running program does on the debug channel
  std::string imagePath;     // where each downloaded image is written
  std::string eepromPath;    // where the whole EEPROM is written after each block write
  std::map<std::uint8_t, char> refusals;  // command byte -> reason letter
  int busyReplies = 0;       // busy replies before every command acknowledge
  // The servo manager mode: the Lib folder whose images it recognises (empty:
  // the Lib folder beside the board's own Bin folder), the bus ids of the
  // robot's modules, the version text each reports (one text: all of them),
  // and the alarms to raise: letter T, E or R on the next request of a
  // command (U: the board is pulled out as that request begins to arrive),
  // command (-1: any command), each once.
  std::string servoLibPath;
  std::vector<std::uint8_t> servoModuleIds{0, 1};
  std::vector<std::string> servoVersions{"0045"};
  struct Alarm {
    char letter;
    int command;
  };
  std::vector<Alarm> servoAlarms;
};

// Parses the arguments after the program name; nullopt with `error` set on a bad one.
std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& args, std::string& error);

inline constexpr char kUsage[] =
    "usage: simboard [--id N|bad] [--log FILE] [--script FILE] [--image FILE] [--eeprom FILE]\n"
    "                [--refuse CMD:LETTER]... [--busy N]\n"
    "                [--servo-lib DIR] [--servo-modules IDS] [--servo-version TEXT[,TEXT]]\n"
    "                [--alarm LETTER[:CMD]]...\n"
    "  --id N          the board id the state query answers (0..255; above 4 is no valid id)\n"
    "  --id bad        a state answer whose flag byte is not zero\n"
    "  --log FILE      one line per packet in and out: direction, bytes, meaning\n"
    "  --script FILE   the running program's debug-channel events\n"
    "  --image FILE    each downloaded image is written there\n"
    "  --eeprom FILE   the whole EEPROM is written there after each block write\n"
    "  --refuse CMD:L  refuse command byte CMD (hex) with reason letter L\n"
    "  --busy N        N busy replies before every command acknowledge\n"
    "  --servo-lib DIR the Lib folder of the servo manager images (default: ../Lib beside simboard)\n"
    "  --servo-modules IDS   the bus ids of the robot's servo modules, as 0,1 (the default)\n"
    "                  or 0 for a robot with one module; a request whose image id names\n"
    "                  no module gets no answer but the module timeout alarm T\n"
    "  --servo-version TEXT[,TEXT]  each module's version text (default 0045; one text: all)\n"
    "  --alarm L[:CMD] the servo manager raises alarm T, E or R at the next request\n"
    "                  (of command CMD, decimal), once; U: the board is pulled out as\n"
    "                  that request begins\n";

}  // namespace simboard
