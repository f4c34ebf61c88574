// Chooses what the simulated board runs for an image.
#pragma once
#include "board.h"

namespace simboard {

// The debug-channel script of the options runs every image; without a
// script nothing runs. (The servo manager images will get a mode of their own here.)
ProgramFactory MakeProgramFactory(const BoardOptions& options, std::string& error);

}  // namespace simboard
