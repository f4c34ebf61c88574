// BrisBASIC sources: one whole compile per input, with the shipped module
// definitions of the program folder and the list files in a scratch folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalog/module_folder.h"
#include "compiler_run.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TMP", bris_fuzz::ScratchFolder().c_str(), 1);
  catalog::SetModuleFolder(BRIS_FUZZ_STAGE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string argument = "/BAS=" + bris_fuzz::WriteInput("prog.brb", data, size);
  char program[] = "brisbc";
  char* argv[] = {program, argument.data(), nullptr};
  (void)brisbc::RunCompiler(2, argv);
  return 0;
}
