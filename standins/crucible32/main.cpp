// Crucible32 stand-in: the outside C compiler that the make file runs. It
// reads top-level C definitions and writes an object module for the target
// chip; its code words are derived from the C text, not compiled.
#include "compile_run.h"
#include "platform/paths.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  return crucible::RunCompiler(plat::CommandText(argc, argv), plat::ProgramFolder());
}
