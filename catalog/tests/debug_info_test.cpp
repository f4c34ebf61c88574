#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "catalog/debug_info.h"
#include "catalog/result_codes.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;

namespace {

std::u16string Command(std::uint16_t id, std::int32_t* kind = nullptr) {
  std::int32_t k = -1;
  const std::u16string text = GetDebugCommand(id, kind ? kind : &k);
  return text;
}

// Writes "Debug.tmp" with the given records into the folder's Lib subfolder.
void WriteDebugFile(const DefFolder& def, std::initializer_list<DebugInfoRecord> records) {
  CExPtrList list;
  list.listType = kDebugInfoList;
  list.path = def.File("Lib/Debug.tmp");
  for (const auto& r : records) list.Append(r);
  ASSERT_EQ(SaveListFile(list), 1);
}

}  // namespace

TEST(DebugInfo, CompilerRecordsAreSavedAndLoaded) {
  DefFolder def;
  InitialGlobalLists();
  ASSERT_EQ(CreateDebugInfo(1, 1, u"%d", u"BYTE"), 1);
  ASSERT_EQ(CreateDebugInfo(2, 0, u"", u""), 1);
  ASSERT_EQ(CreateDebugInfo(1, 3, u"%s", u"STRING 8"), 1);  // a duplicate id is appended; the later wins
  EXPECT_EQ(CreateDebugInfo(3, 1, std::u16string(8192, u'c'), u""), 2020);
  ASSERT_EQ(SaveGlobalList(kDebugInfoList), 0);
  EXPECT_EQ(std::filesystem::file_size(def.File("Debug.tmp")), 4u + 14 + 4 + 8 + 14 + 14 + 4 + 16);
  FreeRunTimeEventLists();

  ASSERT_EQ(LoadDebugInfoEx(false, {}), 1);  // empty path: the temporary folder
  EXPECT_EQ(GlobalList(kDebugInfoList)->Count(), 3u);
  std::int32_t kind = -1;
  EXPECT_EQ(Command(1, &kind), u"%s");
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(std::u16string(GetDebugDataType(1)), u"STRING 8");
  EXPECT_EQ(Command(2, &kind), u"");
  EXPECT_EQ(kind, 0);
}

TEST(DebugInfo, LoadingFromAPathAndFreeingRecords) {
  DefFolder def;
  std::filesystem::create_directory(def.File("Lib"));
  WriteDebugFile(def, {{10, 1, u"%d,%d", u"BYTE,WORD"}, {11, 6, u"k", u"BYTE"}, {12, 2, u"f", u"ARRAY 4"}});
  // The file name in the path is ignored: "debug.tmp" of its folder is read.
  ASSERT_EQ(LoadDebugInfoEx(true, def.File("Lib/whatever.bin")), 1);
  EXPECT_TRUE(GlobalList(kDebugInfoList)->IsEmpty());
  EXPECT_EQ(Command(12), u"f");

  WriteDebugFile(def, {{10, 3, u"new", u"LONG"}, {11, 6, u"k2", u"BYTE"}});
  const char16_t* before = GetDebugDataType(12);
  ASSERT_EQ(LoadDebugInfoEx(false, def.Folder() + "Lib\\debug.tmp"), 1);
  EXPECT_EQ(GlobalList(kDebugInfoList)->Count(), 2u);
  std::int32_t kind = 0;
  EXPECT_EQ(Command(10, &kind), u"new");
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(Command(12), u"f");                      // kept from the earlier load
  EXPECT_EQ(GetDebugDataType(12), before);           // and still the same text

  // A missing file leaves the list empty and the tables as they were.
  EXPECT_EQ(LoadDebugInfoEx(false, def.File("nowhere/debug.tmp")), 2019);
  EXPECT_TRUE(GlobalList(kDebugInfoList)->IsEmpty());
  EXPECT_EQ(Command(10), u"new");
}

TEST(DebugInfo, TempFolderLoaderKeepsAPathTheListAlreadyHas) {
  DefFolder def;
  std::filesystem::create_directory(def.File("Lib"));
  WriteDebugFile(def, {{1, 1, u"lib", u"BYTE"}});
  CExPtrList& list = *GlobalList(kDebugInfoList);
  {
    CExPtrList temp;
    temp.listType = kDebugInfoList;
    temp.path = def.File("Debug.tmp");
    temp.Append(DebugInfoRecord{1, 2, u"temp", u"WORD"});
    ASSERT_EQ(SaveListFile(temp), 1);
  }
  // A path the list already has stays in force ...
  list.path = def.File("Lib/Debug.tmp");
  ASSERT_EQ(LoadDebugInfoFromTemp(false), 1);
  EXPECT_EQ(Command(1), u"lib");
  EXPECT_EQ(list.Count(), 1u);
  // ... and without one the temporary folder's file is read.
  list.path.clear();
  ASSERT_EQ(LoadDebugInfoFromTemp(true), 1);
  EXPECT_EQ(Command(1), u"temp");
  EXPECT_TRUE(list.IsEmpty());
}

TEST(DebugInfo, UnknownIdsAnswerEmptyWithoutBeingEntered) {
  DefFolder def;
  const std::uint16_t ids[] = {300, 999, 0};
  for (auto id : ids) {
    std::int32_t kind = 5;
    EXPECT_EQ(Command(id, &kind), u"");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(std::u16string(GetDebugDataType(id)), u"");
  }
}

TEST(DebugInfo, LookUpsWhileAnotherThreadLoads) {
  DefFolder def;
  std::filesystem::create_directory(def.File("Lib"));
  WriteDebugFile(def, {{1, 1, u"%d", u"BYTE"}, {2, 1, u"%s", u"STRING 4"}});
  ASSERT_EQ(LoadDebugInfoEx(false, def.File("Lib/debug.tmp")), 1);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      std::int32_t kind = 0;
      const std::u16string text = GetDebugCommand(1, &kind);
      if (text != u"%d" || kind != 1) ++bad;
      const std::u16string type = GetDebugDataType(2);
      if (type != u"STRING 4") ++bad;
    }
  });
  for (int i = 0; i < 50; ++i) {
    LoadDebugInfoEx(i % 2 == 0, def.File("Lib/debug.tmp"));
    FreeRunTimeEventLists();
  }
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

// The IDE loads a program's debug information several times per Build, for
// hours: what the store keeps follows the program loaded, not the loads.
TEST(DebugInfo, ReloadingKeepsTheStoreTheSameSize) {
  DefFolder def;
  std::filesystem::create_directory(def.File("Lib"));
  WriteDebugFile(def, {{1, 1, u"Enter a number:%d", u"BYTE"}, {2, 3, u"%s", u"STRING 16"}});
  ASSERT_EQ(LoadDebugInfoEx(true, def.File("Lib/debug.tmp")), 1);
  const std::u16string held = GetDebugCommand(1, nullptr);  // a text handed out before the reloads
  const std::size_t once = DebugTextUnits();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(LoadDebugInfoEx(true, def.File("Lib/debug.tmp")), 1);
  EXPECT_EQ(DebugTextUnits(), once);
  EXPECT_EQ(held, u"Enter a number:%d");
  EXPECT_EQ(Command(2), u"%s");
}
