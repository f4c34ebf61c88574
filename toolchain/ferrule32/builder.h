// Running a make file from top to bottom.
#pragma once
#include "command_line.h"
#include "program_runner.h"

namespace ferrule {

// True when the make file ran to its end without an error of the builder's own.
bool RunBuildScript(const BuilderCommandLine& cmd, ProgramRunner& runner);

}  // namespace ferrule
