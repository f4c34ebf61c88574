#include "compiler_run.h"
#include "heap_warmup.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  brisbc::WarmHeap(std::size_t{4} << 20);
  return brisbc::RunCompiler(plat::CommandText(argc, argv));
}
