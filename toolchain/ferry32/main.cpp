// Ferry32: loads one option, task or BOT file into the in-circuit emulator or
// its simulator through Spindle32.
#include "platform/paths.h"
#include "platform/process.h"
#include "run.h"

int main(int argc, char** argv) { return ferry::RunFerry(plat::CommandText(argc, argv), plat::ProgramFolder()); }
