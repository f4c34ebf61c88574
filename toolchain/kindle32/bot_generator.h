// Making the BOT file: the last kilobyte of the .BIN with the option file's
// socket data patched in, wrapped in records with the chip's name.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "toolshared/botfile.h"

namespace kindle {

using StartUpBlock = std::array<std::uint8_t, toolshared::kBotStartUpSize>;

// Writes the socket data of one socket record into the block; kBotOk, or the
// failure for a socket above 4 or a body shorter than its data length.
int PatchSocket(std::span<const std::uint8_t> socketBody, StartUpBlock& block);

// The whole run after the command line: gives kBotOk or the failure, and
// leaves no BOT file behind on a failure.
int GenerateBotFile(const std::string& optionFile, const std::string& binFile, const std::string& botFile);

}  // namespace kindle
