// The BOT file: the stand-alone start-up code that the loader downloads into
// the emulator, as records 4EH (mark), 88H (generator, then the chip's name
// comment of the option file) and 64H (the 1,024-byte start-up block).
#pragma once
#include <cstddef>
#include <cstdint>

namespace toolshared {

inline constexpr std::uint8_t kBotMarkRecord = 0x4E;
inline constexpr std::uint8_t kBotCommentRecord = 0x88;
inline constexpr std::uint8_t kBotStartUpRecord = 0x64;
inline constexpr const char* kBotMarkText = "BOT.EXE";
inline constexpr const char* kBotGeneratorText = "KINDLE Version 1.30";
inline constexpr std::size_t kBotStartUpSize = 1024;

}  // namespace toolshared
