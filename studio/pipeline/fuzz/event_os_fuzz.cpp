// The event-OS generator's C input: brisbc's C file read beside empty list
// files and written out as the final C file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "catalog/ex_ptr_list.h"
#include "event_os_source.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  // Built once per process: the program folder with empty Def and Include folders, TMP pointed at
  // the scratch tmp folder, and an empty file for each of the five lists the generator loads, so
  // only the C input varies.
  static const std::string root = [] {
    const std::string r = bris_fuzz::ScratchFolder();
    for (const char* folder : {"/prog/Def", "/prog/Include", "/tmp"}) fs::create_directories(r + folder);
    setenv("TMP", (r + "/tmp").c_str(), 1);
    for (std::int32_t type : {catalog::kRunTimeEventList, catalog::kEventGroupList, catalog::kGlobalDefineList,
                              catalog::kFunctionNameList, catalog::kPeripheralNameList}) {
      catalog::CExPtrList list;
      list.listType = type;
      list.path = r + "/tmp/" + std::string(catalog::ListFileName(type));
      if (catalog::SaveListFile(list) != 1) std::abort();
    }
    return r;
  }();
  const std::string c = bris_fuzz::WriteInput("prog.C", data, size);
  // Freed before and after each run, so no lists or line pairs carry over to the next input.
  studio::FreeRunTimeEventList();
  (void)studio::GenerateEventOsSource(root + "/prog/", root + "/final.c", c);
  studio::FreeRunTimeEventList();
  return 0;
}
