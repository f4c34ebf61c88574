// What one process keeps of the library: where the library lives, its INI
// file, the shared state, the current machine and the progress callback.
#pragma once
#include <cstdint>
#include <string>
#include "shared_state.h"
#include "spindle/machine.h"

namespace spindle {

// "Simulator.dll" beside the library.
inline constexpr const char* kSimulatorLibrary = "libSimulator.so";

struct ProcessState {
  std::string libraryPath;  // this library's file
  std::string folder;       // its folder, ending in '/'
  std::string iniPath;      // the library's path with ".ini" for its extension
  Machine* machine = nullptr;
  bool machineIsEmulator = false;  // the machine is our own CEmulator (never the simulator's)
  void* simulatorLibrary = nullptr;
  FrWriteCallback progress = nullptr;
  std::uint16_t progressCookie = 0;
};

ProcessState& Process();

// The shared state, attached on first use (or when the library loads).
SharedState& Shared();
void DetachShared();

// Takes `libraryPath` as this library's file from now on (its INI file and its
// shared state follow), for programs that link the library's code directly.
void RelocateLibrary(const std::string& libraryPath);

}  // namespace spindle
