// A module folder for one test: "Def" archives built from small definition
// texts, the catalog pointed at it, and the global lists emptied.
#pragma once
#include <filesystem>
#include <string>

#include "catalog/global_lists.h"
#include "catalog/module.h"
#include "catalog/module_folder.h"
#include "temp_folder.h"

namespace catalog_test {

class DefFolder : public TempFolder {
 public:
  DefFolder() {
    std::filesystem::create_directory(File("Def"));
    catalog::SetModuleFolder(Folder());
    catalog::FreeRunTimeEventLists();
  }
  ~DefFolder() {
    catalog::FreeRunTimeEventLists();
    catalog::SetModuleFolder({});
  }
  // Builds Def/<archive>.arf from the body of a definition of module `name`.
  void AddModule(const std::string& name, const std::string& body, const std::string& archive = {}) const {
    const std::string text = File(name + ".txt");
    Write(name + ".txt", "[Peripheral]\nName=" + name + "\n" + body);
    catalog::CModule module;
    ASSERT_EQ(module.ReadDefinitionFile(text), 1u);
    ASSERT_EQ(module.WriteArchive(File("Def/" + (archive.empty() ? name : archive) + ".arf")), 1u);
  }
};

}  // namespace catalog_test
