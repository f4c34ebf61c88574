// Mintor32: turns a task file and an option file into the .bin, code, OTP
// and target image files that its argument file asks for.
#include "platform/paths.h"
#include "platform/process.h"
#include "run.h"

int main(int argc, char** argv) {
  return mintor::RunMintor(plat::CommandText(argc, argv), plat::ProgramFolder());
}
