#include "compiler_run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  return brisbc::RunCompiler(plat::CommandText(argc, argv), brisbc::Teardown::kLeaveToProcessEnd);
}
