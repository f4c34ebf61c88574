// Kindle32's string table: the failure of number k is string k + 1.
#pragma once
#include <string>

namespace kindle {

enum BotFailure : int {
  kBotOk = 0,
  kOptionOpen = 1,        // "Error(T0001) : Open .OPT file error !"
  kBinOpen = 2,           // "Error(T0002) : Open .BIN file error !"
  kBotCreate = 3,         // "Error(T0003) : Create/Open .BOT file error !"
  kReadByte = 4,          // "Error(T0004) : Unable to read a byte !"
  kSocketMissing = 5,     // "Error(T0005) : Unable to find Expected Socket !"
  kOptionFormat = 6,      // "Error(T0006) : .OPT file format incorrect !"
};

std::string FailureText(int failure);
std::string GeneratingLine(const std::string& botFile);

}  // namespace kindle
