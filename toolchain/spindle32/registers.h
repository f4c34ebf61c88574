// Addresses of the emulator's registers in the system space (3) and data space (1).
#pragma once
#include <cstdint>

namespace spindle {

// System-space register addresses. kTraceTrigger and kTraceControl share address 2577. The values
// with gaps between them, such as kBreakRegisters at 256 and kTraceQualifyRegisters at 2816, start
// banks that are reached by adding offsets.
enum SystemRegister : std::uint16_t {
  kCoreType = 0, kCoreVersion = 1, kUcStatus = 2, kCoreControl = 3, kPcHigh = 4, kStackPointer = 5,
  kExtData = 6, kExecInst = 8, kCarryTest = 10, kCycleCount = 11, kCycleCountStatus = 13,
  kAutoIncrement = 16, kStackBase = 32,
  kSoftwareReset = 96, kStart = 97, kStop = 98, kSingleStep = 99, kTraceStart = 100, kTraceStop = 101,
  kPowerOnReset = 102, kClearTraceRecordPoint = 103, kClearTraceCounter = 104, kPrefetchedPc = 105,
  kBreakRegisters = 256, kBreakControl = 352, kBreakSelect = 353,
  kTraceType = 2560, kTraceVersion = 2561, kControlPort = 2562, kIndex = 2563, kTraceMode = 2576,
  kTraceTrigger = 2577, kTraceControl = 2577, kTraceQualify = 2578, kTraceQSetFlag = 2579, kTraceStatus = 2581,
  kTracePointer = 2582, kTraceLoop = 2584, kTraceException = 2586, kTraceDepth = 2588, kTraceCounter = 2590,
  kTraceBreakRegisters = 2608, kTraceQualifyRegisters = 2816,
};

// Data-space addresses. Socket s has a block at kSocketBase + kSocketStride * s, so socket 2
// starts at 7296 + 512 = 7808. kPcLow is 6 here and kExtData is 6 in the system space; they are
// different spaces.
enum DataRegister : std::uint16_t {
  kPcLow = 6,
  kSocketBase = 7296,
  kSocketStride = 256,
  kResourceOptions = 8032,
  kBoardSelect = 0xFFFF,
};

// Sixteen addresses separate neighbouring register banks, such as the break banks 256, 272, 288
// and 304.
inline constexpr std::uint16_t kRegisterStride = 16;
inline constexpr std::uint16_t kMaxResourceOptionCount = 32;

}  // namespace spindle
