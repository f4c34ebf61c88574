// Our stand-in of the simulator library ("Simulator.dll"): its one export
// hands out the simulated chip, set up from the INI file beside the library.
#include <memory>

#include "platform/paths.h"
#include "simulated_chip.h"

namespace {

std::string IniPath() {
  return plat::LibraryFolder(reinterpret_cast<const void*>(&IniPath)) + "libSimulator.ini";
}

}  // namespace

extern "C" spindle::Machine* GetMachine() {
  static std::unique_ptr<simulator::SimulatedChip> chip =
      std::make_unique<simulator::SimulatedChip>(simulator::ReadChipSettings(IniPath()));
  return chip.get();
}
