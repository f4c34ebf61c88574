// Links through the real program against object libraries made by the
// library engine, with a map file.
#pragma once
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "linker_fixture.h"
#include "objlib/library_manager.h"

namespace tether::testing {

using toolshared::ObjectModuleWriter;

// A module with one code section "code_<name>" of 8 bytes that holds its publics.
inline ObjectModuleWriter CodeModule(const std::string& name, const std::vector<std::string>& publics,
                                     const std::vector<std::string>& externals = {},
                                     const toolshared::McuInformation& chip = TestChip()) {
  // The segment definition below refers to these names by their place in the list, so
  // "code_<name>" must stay third and "CODE" first.
  ObjectModuleWriter w;
  w.Theadr(name).McuInfo(chip).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_" + name});
  w.SegDef({toolshared::SegmentAttributes(1, 0), 0, 8, 3, 1});
  std::vector<toolshared::PublicEntry> pubs;
  // Each public's second field is its position in `publics`, so {"_a", "_b"} give 0 and 1. The
  // leading 1 that PubDef takes is the same 1 that LeData uses for the section's bytes.
  for (std::size_t i = 0; i < publics.size(); ++i) pubs.push_back({publics[i], static_cast<std::uint16_t>(i), 0});
  // An empty list writes no record at all. The same holds for the externals below.
  if (!pubs.empty()) w.PubDef(1, pubs);
  std::vector<toolshared::ExternalEntry> exts;
  for (const std::string& e : externals) exts.push_back({e, 0});
  if (!exts.empty()) w.ExtDef(exts);
  w.LeData(1, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  return w.ModEnd();
}

// Result of LinkWith: the process run, its texts, and the map with CR LF turned into LF.
struct LibraryLinkRun {
  tooltesting::ToolRun run;
  Lines texts;
  std::string map;  // empty when none was written
};

class LibraryLink : public LinkerTest {
 protected:
  // Points TMP at dir_/tmp, so the objects a link copies out of libraries land where
  // TemporaryFolderEmpty looks.
  void SetUp() override {
    LinkerTest::SetUp();
    fs::create_directories(dir_ / "tmp");
    // The getenv pointer may not outlive the setenv below, so the old value is copied into a
    // string first.
    if (const char* tmp = std::getenv("TMP")) savedTmp_ = tmp;
    setenv("TMP", Path("tmp").c_str(), 1);
  }
  void TearDown() override {
    // Puts TMP back exactly as found, removing it if it was unset, so later tests see the same
    // environment.
    if (savedTmp_) setenv("TMP", savedTmp_->c_str(), 1);
    else unsetenv("TMP");
    LinkerTest::TearDown();
  }

  // A library of the modules, each added under "<its name>.obj".
  std::string MakeLibrary(const std::string& file, std::vector<std::pair<std::string, ObjectModuleWriter>> modules) {
    std::vector<std::string> shown;
    // Anything the manager reports goes into `shown`, and the check below wants it empty. So any
    // message from Create or Add fails the test, not just a false return.
    objlib::LibraryManager manager([&shown](const std::string& text) { shown.push_back(text); }, dir_.string());
    const std::string lib = Path(file);
    EXPECT_TRUE(manager.Create(lib));
    fs::create_directories(dir_ / "src");
    for (auto& [name, module] : modules)
      EXPECT_TRUE(manager.Add(lib, Save("src/" + name + ".obj", module), name + ".obj"));
    EXPECT_EQ(shown, std::vector<std::string>{});
    return lib;
  }

  // Links the objects (saved as <name>.obj) into out.tsk with out.map, then the libraries.
  LibraryLinkRun LinkWith(std::vector<std::pair<std::string, ObjectModuleWriter>> objects,
                          const std::vector<std::string>& libraries, bool map = true) {
    // Objects are joined with "+" and the last one ends the field with ",". For two objects that
    // gives "a.obj"+ CR LF "b.obj", CR LF, the CR LF line ends of a batch file.
    std::string batch;
    for (std::size_t i = 0; i < objects.size(); ++i)
      batch += "\"" + Save(objects[i].first + ".obj", objects[i].second) + "\"" + (i + 1 < objects.size() ? "+\r\n" : ",\r\n");
    // The task, map and debug fields follow. With `map` false the map field is left empty, and the
    // debug field is always empty.
    batch += Quoted("out.tsk") + ",\r\n" + (map ? Quoted("out.map") : std::string()) + ",\r\n,\r\n";
    for (const std::string& lib : libraries) batch += "\"" + lib + "\"+\r\n";
    batch += ";\r\n";
    WriteText("link.bat", batch);
    LibraryLinkRun result;
    result.run = Link("/NOLOGO @" + Quoted("link.bat"));
    result.texts = Texts(result.run);
    // When no out.map exists the stream fails, and `map` stays empty.
    std::ifstream in(Path("out.map"), std::ios::binary);
    std::string crlf((std::istreambuf_iterator<char>(in)), {});
    // Only CR that comes just before LF is dropped, so tests can match "\n". A lone CR is kept.
    for (std::size_t i = 0; i < crlf.size(); ++i)
      if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) result.map += crlf[i];
    return result;
  }

  // Empty when TMP was unset before the test.
  std::optional<std::string> savedTmp_;

  bool TemporaryFolderEmpty() const { return fs::is_empty(dir_ / "tmp"); }

  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search restarts one past each hit, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

}  // namespace tether::testing
