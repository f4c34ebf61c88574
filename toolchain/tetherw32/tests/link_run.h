// Linking fixture modules into "out.tsk" through the real program.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "linker_fixture.h"

namespace tether::testing {

using toolshared::ObjectModuleWriter;

// Names 1 "CODE", 2 "DATA", then `sectionNames` from 3.
inline ObjectModuleWriter Module(const std::string& name, const std::vector<std::string>& sectionNames,
                                 const toolshared::McuInformation& chip = TestChip()) {
  ObjectModuleWriter w;
  std::vector<std::string> names = {"CODE", "DATA"};
  names.insert(names.end(), sectionNames.begin(), sectionNames.end());
  w.Theadr(name).McuInfo(chip).Coment(1, "VK58G21").LNames(names);
  return w;
}

class LinkRun : public LinkerTest {
 protected:
  // Links the modules (saved as m0.obj, m1.obj, ...) into "out.tsk" with `options`
  // before the batch file; gives the texts between "Linking..." and the totals line.
  Lines LinkModules(std::vector<ObjectModuleWriter> modules, int* status = nullptr, Lines* all = nullptr,
                    const std::string& options = "") {
    std::string batch;
    for (std::size_t i = 0; i < modules.size(); ++i)
      batch += "\"" + Save("m" + std::to_string(i) + ".obj", modules[i].ModEnd()) + "\"" +
               (i + 1 < modules.size() ? "+\n" : ",\n");
    WriteText("link.bat", batch + Quoted("out.tsk") + "\n;\n");
    tooltesting::ToolRun run = Link("/NOLOGO " + options + "@" + Quoted("link.bat"));
    if (status) *status = run.exitStatus.value_or(-1);
    Lines texts = Texts(run);
    if (all) *all = texts;
    auto totals =
        std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("\nTotal", 0) == 0; });
    if (texts.empty() || totals == texts.end()) return {"<no run>"};
    return Lines(texts.begin() + 1, totals);
  }
};

}  // namespace tether::testing
