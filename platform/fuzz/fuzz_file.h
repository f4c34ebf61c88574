// Fuzz targets whose reader takes a path: the input is written to a file of
// this process's own, reused for every run.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bris_fuzz {

inline const std::string& ScratchFolder() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string* folder = [] {
    // Memory-backed when the machine has it: the readers sync what they write.
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    auto* pattern = new std::string(std::string(base) + "/brisfuzz-XXXXXX");
    if (!mkdtemp(pattern->data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return pattern;
  }();
  return *folder;
}

// Writes the input to <scratch>/<name> and returns its path.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace bris_fuzz
