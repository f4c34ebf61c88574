// Object libraries as the manager and the linker's library search read them:
// the directory, then every module copied out and looked up by name.
#include <cstdint>
#include <span>

#include "objlib/library_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  objlib::LibraryDirectory dir;
  if (objlib::ParseDirectory(file, dir).error != objlib::DirectoryError::kNone) return 0;
  for (const objlib::ModuleEntry& m : dir.modules) {
    (void)objlib::FindModule(dir, m.name);
    (void)objlib::CopyModule(file, m.offset);
  }
  // What is read must encode again.
  (void)objlib::EncodeHeader(dir);
  (void)objlib::EncodeNames(dir);
  (void)objlib::EncodeDictionary(dir);
  return 0;
}
