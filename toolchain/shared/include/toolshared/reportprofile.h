// How each toolchain program takes "/HIDE=" and how it reports without a
// window: one row per program, so every tool reads the same table.
#pragma once
#include <cstdint>
#include "platform/toolreport.h"

namespace toolshared {

// What a "/HIDE=" without a readable hexadecimal digit means to a program.
enum class UnreadableHandle {
  kReject,      // the program ends without any report
  kWindowZero,  // not checked: the handle is 0 and the reports are lost
  kNoWindow,    // the program goes on without a window
};

// Where the rest of the command line begins behind the switch.
enum class RestStart {
  kAfterDigits,      // directly behind the hexadecimal digits
  kAfterFirstBlank,  // behind the first blank after the switch
  kFixedOffset,      // a fixed number of characters after the switch's start
};

struct HideSwitchRule {
  bool anyCase = false;        // "/hide=" counts too
  unsigned maxDigits = 0;      // 0: as many hexadecimal digits as stand there
  UnreadableHandle unreadable = UnreadableHandle::kReject;
  RestStart rest = RestStart::kAfterDigits;
  unsigned restOffset = 0;     // for kFixedOffset
};

struct ToolProfile {
  std::uint16_t sender;      // ToolReport sender kind
  const char* statusPrefix;  // status-line prefix without a window; nullptr: no status line
  bool textLineEnd;          // without a window, "\n" follows each text
  bool silent;               // without a window, nothing at all is written
  HideSwitchRule hide;
};

inline constexpr ToolProfile kBuilderProfile{
    plat::report::kBuilder, "FERRULE", true, false,
    {false, 0, UnreadableHandle::kReject, RestStart::kAfterDigits, 0}};
inline constexpr ToolProfile kLinkerProfile{
    plat::report::kLinker, nullptr, false, false,
    {false, 8, UnreadableHandle::kWindowZero, RestStart::kFixedOffset, 14}};
inline constexpr ToolProfile kCodeGeneratorProfile{
    plat::report::kCodeGenerator, "MINTOR", true, false,
    {true, 0, UnreadableHandle::kReject, RestStart::kAfterFirstBlank, 0}};
inline constexpr ToolProfile kLoaderProfile{
    plat::report::kLoader, "FERRY", true, false,
    {false, 0, UnreadableHandle::kNoWindow, RestStart::kFixedOffset, 14}};
inline constexpr ToolProfile kBotGeneratorProfile{
    plat::report::kBotGenerator, "MINTOR", true, false,
    {false, 0, UnreadableHandle::kReject, RestStart::kAfterFirstBlank, 0}};
inline constexpr ToolProfile kTaskPatcherProfile{
    plat::report::kTaskPatcher, nullptr, false, true,
    {false, 8, UnreadableHandle::kNoWindow, RestStart::kAfterDigits, 0}};

}  // namespace toolshared
