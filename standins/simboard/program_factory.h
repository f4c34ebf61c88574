// Chooses what the simulated board runs for an image.
#pragma once
#include "board.h"

namespace simboard {

// A servo manager image (one of the Lib folder's, with the module ids patched
// in) runs the servo manager; any other image runs the debug-channel script
// of the options, and without a script nothing runs. The servo modules and
// the pending alarms live as long as the factory.
ProgramFactory MakeProgramFactory(const BoardOptions& options, std::string& error, PacketLog* log = nullptr);

}  // namespace simboard
