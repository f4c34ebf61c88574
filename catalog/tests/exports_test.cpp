/*
 * Loads the staged libmodcatalog.so from the folder named by BRIS_STAGE and checks its exported
 * interface. The first test matches the export table, the linker version script and dlsym against
 * each other. The other tests fetch functions by name through Library::Get and call them as an
 * outside program would. They check how narrow texts are widened and narrowed back, that a failed
 * save sets errno, and that debug information survives a round trip through the saved files in
 * UTF-16. Tests that call the list functions start with InitialGlobalList.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "catalog/export_table.h"
#include "catalog/modcatalog.h"
#include "temp_folder.h"

using catalog_test::TempFolder;

namespace {

// An unset variable yields an empty string, so a missing BRIS_STAGE makes the path
// "/libmodcatalog.so" and dlopen fails.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The staged library, loaded as the compiler and the motion editor load it.
class Library {
 public:
  // RTLD_NOW resolves every symbol at load, so an unresolved reference fails here rather than at a
  // later call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
  Library() : handle_(dlopen((Env("BRIS_STAGE") + "/libmodcatalog.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  // Only a handle that opened is closed; each test asserts a non-null handle before use.
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  void* handle() const { return handle_; }
  template <class F>
  F* Get(const char* name) const {
    // dlsym returns null for an absent name, and the caller must give the function's real type as
    // F.
    return reinterpret_cast<F*>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// Widens each byte to one unit, which gives the right text only for ASCII paths.
std::u16string WidePath(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::set<std::string> VersionScriptNames() {
  std::ifstream in(MODCATALOG_VERSION_SCRIPT);
  std::set<std::string> names;
  std::string word;
  bool global = false;
  // Reads whitespace-separated words; names count only between "global:" and "local:", and the
  // size check drops a lone ";".
  while (in >> word) {
    if (word == "global:") global = true;
    else if (word == "local:") global = false;
    else if (global && word.size() > 1 && word.back() == ';') names.insert(word.substr(0, word.size() - 1));
  }
  return names;
}

}  // namespace

TEST(Exports, TheTableTheVersionScriptAndTheLibraryAgree) {
  Library lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();
  std::set<std::string> table;
  std::set<int> ordinals;
  for (const auto& e : catalog::kCatalogExports) {
    table.insert(std::string(e.name));
    ordinals.insert(e.ordinal);
    EXPECT_NE(dlsym(lib.handle(), std::string(e.name).c_str()), nullptr) << e.name;
  }
  // 24 distinct names and 24 distinct ordinals mean no entry repeats either one.
  EXPECT_EQ(table.size(), 24u);
  EXPECT_EQ(ordinals.size(), 24u);
  // The class's ordinals (2, 10, 21) are not functions of the table.
  for (int classOrdinal : {2, 10, 21}) EXPECT_EQ(ordinals.count(classOrdinal), 0u);
  EXPECT_EQ(VersionScriptNames(), table);
  // The catalog's own code stays inside the library.
  EXPECT_EQ(dlsym(lib.handle(), "_ZN7catalog10GlobalListEi"), nullptr);
}

TEST(Exports, NarrowTextsAcrossTheBoundary) {
  Library lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();
  TempFolder tmp;
  auto* initial = lib.Get<decltype(InitialGlobalList)>("InitialGlobalList");
  auto* freeAll = lib.Get<decltype(FreeRunTimeEventList)>("FreeRunTimeEventList");
  auto* define = lib.Get<decltype(WriteGlobalDefine)>("WriteGlobalDefine");
  auto* save = lib.Get<decltype(SaveList)>("SaveList");
  auto* method = lib.Get<decltype(GetMethodFunctionEx2)>("GetMethodFunctionEx2");
  auto* event = lib.Get<decltype(GetEventFunction)>("GetEventFunction");
  initial();

  // A byte 0xE9 is widened to the unit 0xFFE9 ...
  ASSERT_EQ(define("\xE9"), 1);
  // List type 2 is saved as ListObject3.tmp: a 4-byte count, then one 4096-byte record holding the
  // text as 16-bit units.
  save(2);
  EXPECT_EQ(errno, 0);
  const auto bytes = tmp.Read("ListObject3.tmp");
  ASSERT_EQ(bytes.size(), 4u + 4096u);
  // The unit is stored low byte first: 0xE9, then 0xFF.
  EXPECT_EQ(bytes[4], 0xE9);
  EXPECT_EQ(bytes[5], 0xFF);

  // ... and narrowed back to 0xE9; the shipped servo definition expands.
  char out[4096] = "unchanged";
  std::int32_t returnType = -9;
  const std::int32_t types[15] = {0, 3, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  // Returns 1 on success, writes the expanded call into out and the method's return type code into
  // returnType.
  EXPECT_EQ(method("Servo16", "GetPosition(c)", "\xE9", types, 2, out, &returnType, nullptr), 1);
  EXPECT_STREQ(out, "\xE9=_M2_GetPosition((c));");
  EXPECT_EQ(returnType, 4);
  EXPECT_EQ(method("Servo16", "SetSpeed(c,s)", nullptr, types, 2, out, nullptr, nullptr), 1);
  EXPECT_STREQ(out, "_M2_SetSpeed((c),0x03,(s));");
  // A module name with a path part returns 2000 and leaves out empty.
  EXPECT_EQ(method("../Servo16", "Release(1)", nullptr, types, 2, out, nullptr, nullptr), 2000);
  EXPECT_STREQ(out, "");

  char function[4096] = "unchanged";
  EXPECT_EQ(event("Servo16", "arm", "Done()", 2, function), 1);
  EXPECT_STREQ(function, "__M2E_1_A()");
  // An event the module does not define returns 2013 and leaves function as the previous call
  // wrote it.
  EXPECT_EQ(event("Servo16", "arm", "Lost", 2, function), 2013);
  EXPECT_STREQ(function, "__M2E_1_A()");
  freeAll();
}

TEST(Exports, SavingReportsAListThatCannotBeWritten) {
  Library lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();
  auto* initial = lib.Get<decltype(InitialGlobalList)>("InitialGlobalList");
  auto* saveAll = lib.Get<decltype(SaveRunTimeList)>("SaveRunTimeList");
  {
    TempFolder tmp;
    initial();
    // Saves every global list; with all lists empty, each file is just the zero count checked
    // below.
    saveAll();
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(tmp.Read("ListObject5.tmp"), std::vector<std::uint8_t>(4, 0));
  }
  // The temporary folder is gone now: no list can be written, and the status says so.
  saveAll();
  // The save reports its status through errno, which is nonzero once the folder is gone.
  EXPECT_NE(errno, 0);
}

TEST(Exports, DebugInformationInUtf16) {
  Library lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();
  TempFolder tmp;
  auto* initial = lib.Get<decltype(InitialGlobalList)>("InitialGlobalList");
  auto* create = lib.Get<decltype(CreateDebugInfo)>("CreateDebugInfo");
  auto* saveAll = lib.Get<decltype(SaveRunTimeList)>("SaveRunTimeList");
  auto* freeAll = lib.Get<decltype(FreeRunTimeEventList)>("FreeRunTimeEventList");
  auto* load = lib.Get<decltype(LoadDebugInfoEx)>("LoadDebugInfoEx");
  auto* list = lib.Get<decltype(GetDebugInfoList)>("GetDebugInfoList");
  auto* command = lib.Get<decltype(GetDebugCommand)>("GetDebugCommand");
  auto* type = lib.Get<decltype(GetDebugDataType)>("GetDebugDataType");
  initial();
  ASSERT_EQ(create(7, 1, u"%d\u00E9", u"WORD"), 1);
  saveAll();
  freeAll();
  const std::u16string path = u"ignored.bin";
  // Only the folder part matters here: no file named ignored.bin exists, yet the load succeeds
  // from what saveAll wrote in that folder.
  ASSERT_EQ(load(0, (WidePath(tmp.Folder()) + path).c_str()), 1);
  EXPECT_NE(list(), nullptr);
  std::int32_t kind = 0;
  EXPECT_EQ(std::u16string(command(7, &kind)), u"%d\u00E9");
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(std::u16string(type(7)), u"WORD");
  freeAll();
}
