// Core archives as the build unpacks them. The input is the plain zip, which
// the target stores through the core byte transform first: the fuzzer's
// mutations and its dictionary then land on zip records, not on scrambled
// bytes. Every entry is extracted into a temporary folder of this process's own.
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core_archive.h"
#include "platform/fuzz/fuzz_file.h"
#include "toolshared/coretransform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const std::string out = [] {
    const std::string folder = bris_fuzz::ScratchFolder() + "/tmp";
    fs::create_directories(folder);
    setenv("TMP", folder.c_str(), 1);
    return folder;
  }();
  std::vector<std::uint8_t> stored(data, data + size);
  toolshared::StoreCoreBytes(stored.data(), stored.size());
  const std::string path = bris_fuzz::WriteInput("fuzz.cor", stored.data(), stored.size());
  QStringList extracted;
  (void)studio::ExtractCoreArchives(QString::fromStdString(path), &extracted);
  // Nothing may land outside the temporary folder; clear it for the next run.
  for (const QString& file : extracted) {
    if (!file.toStdString().starts_with(out + "/")) std::abort();
  }
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(out, ignored)) fs::remove_all(entry.path(), ignored);
  return 0;
}
