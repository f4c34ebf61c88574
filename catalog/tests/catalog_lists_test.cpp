#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "catalog/list_layout.h"

#include "catalog/result_codes.h"
#include "catalog/system_lookups.h"
#include "catalog/wide_text.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;

namespace {

constexpr const char* kSystem =
    "[Return Type]\nTIMER=word\nPORTA=byte\ntimer=long\n"
    "[Method]\nDELAY=_DELAY(%ARG1%);\nBEEP=_BEEP();\n=_EMPTY();\n"
    "[Arg Define]\nDELAY=INT\n";

void FillAllLists() {
  WriteGlobalDefine(u"int a;");
  WriteFunctionName(u"sub1");
  WritePeripheralName("Servo", "arm", 3, 1);
  WriteROMData(0, nullptr, 0);
  CExPtrList& events = *GlobalList(kRunTimeEventList);
  events.Append(RunTimeEventRecord{});
  GlobalList(kEventGroupList)->Append(EventGroupRecord{});
  GlobalList(kDebugInfoList)->Append(DebugInfoRecord{});
}

std::array<std::size_t, 7> Counts() {
  std::array<std::size_t, 7> counts{};
  for (std::int32_t type = 0; type < 7; ++type) counts[static_cast<std::size_t>(type)] = GlobalList(type)->Count();
  return counts;
}

}  // namespace

TEST(CatalogLists, FreeingByType) {
  DefFolder def;
  const struct {
    std::int32_t type;
    std::array<std::size_t, 7> left;
  } cases[] = {
      {3, {1, 1, 1, 0, 1, 1, 1}}, {6, {1, 1, 1, 1, 1, 1, 1}}, {-1, {0, 0, 0, 0, 0, 0, 1}}, {7, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FreeRunTimeEventLists();
    FillAllLists();
    FreeGlobalList(c.type);
    EXPECT_EQ(Counts(), c.left);
  }
  FreeRunTimeEventLists();
  EXPECT_EQ(Counts(), (std::array<std::size_t, 7>{}));
}

TEST(CatalogLists, SavingByTypeAndItsStatus) {
  DefFolder def;
  InitialGlobalLists();
  FillAllLists();
  const std::pair<std::int32_t, std::size_t> cases[] = {{7, 0}, {-2, 0}, {3, 1}, {-1, 7}};
  for (const auto& [type, files] : cases) {
    SCOPED_TRACE(type);
    for (const auto& entry : std::filesystem::directory_iterator(def.Folder()))
      if (entry.path().extension() != "" && entry.path().extension() != ".txt") std::filesystem::remove(entry);
    EXPECT_EQ(SaveGlobalList(type), 0);
    std::size_t saved = 0;
    for (auto type2 : kGlobalListOrder) saved += std::filesystem::exists(GlobalList(type2)->path);
    EXPECT_EQ(saved, files);
  }
  // A list whose file cannot be created is skipped; the others are saved and the status tells.
  GlobalList(kFunctionNameList)->path = def.File("no-folder/ListObject4.tmp");
  std::filesystem::remove(GlobalList(kPeripheralNameList)->path);
  EXPECT_NE(SaveRunTimeLists(), 0);
  EXPECT_TRUE(std::filesystem::exists(GlobalList(kPeripheralNameList)->path));
  EXPECT_EQ(SaveGlobalList(kPeripheralNameList), 0);
}

TEST(CatalogLists, WritersRefuseWhatDoesNotFit) {
  DefFolder def;
  const std::u16string longest(2047, u'x');
  const struct {
    const char* what;
    std::int32_t got;
    std::int32_t result;
  } cases[] = {
      {"global definition of 2047 units", WriteGlobalDefine(longest), 1},
      {"global definition of 2048 units", WriteGlobalDefine(longest + u"x"), 2020},
      {"function name of 4095 units", WriteFunctionName(std::u16string(4095, u'f')), 2020},
      {"peripheral name cut by its length", WritePeripheralName("Servo", "armature", 3, 7), 1},
      {"peripheral name of 63", WritePeripheralName("Servo", std::string(63, 'n').c_str(), 99, 1), 1},
      {"peripheral name of 64", WritePeripheralName("Servo", std::string(64, 'n').c_str(), 64, 1), 2020},
      {"type name of 128", WritePeripheralName(std::string(128, 't'), "a", 1, 1), 2020},
      {"ROM data without bytes", WriteROMData(9, nullptr, 0), 1},
      {"ROM data with a null pointer", WriteROMData(9, nullptr, 2), 2020},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.result) << c.what;
  EXPECT_EQ(GlobalList(kGlobalDefineList)->Count(), 1u);
  EXPECT_EQ(GlobalList(kPeripheralNameList)->Get<PeripheralNameRecord>(0)->name, "arm");
  EXPECT_EQ(GlobalList(kPeripheralNameList)->Get<PeripheralNameRecord>(0)->id, 7);
  const auto* rom = GlobalList(kRomDataList)->Get<RomDataRecord>(0);
  EXPECT_EQ(rom->length, 0);
  EXPECT_EQ(rom->address, 9);
}

TEST(CatalogLists, RomDataRoundTrip) {
  DefFolder def;
  InitialGlobalLists();
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_EQ(WriteROMData(0x20, bytes, 3), 1);
  ASSERT_EQ(SaveGlobalList(kRomDataList), 0);
  FreeGlobalList(kRomDataList);
  ASSERT_EQ(LoadROMData(), 1);
  ASSERT_EQ(GlobalList(kRomDataList)->Count(), 1u);  // emptied first, not appended
  EXPECT_EQ(GlobalList(kRomDataList)->Get<RomDataRecord>(0)->data[2], 3);
  ASSERT_EQ(LoadROMData(), 1);
  EXPECT_EQ(GlobalList(kRomDataList)->Count(), 1u);
  std::filesystem::remove(def.File("~$$tmp.dat"));
  EXPECT_EQ(LoadROMData(), 2019);
  EXPECT_TRUE(GlobalList(kRomDataList)->IsEmpty());
}

TEST(CatalogLists, SystemLookUps) {
  DefFolder def;
  std::u16string text = u"stale";
  EXPECT_EQ(GetVariableDefine(u"TIMER", text), 2000);  // no System archive yet
  EXPECT_EQ(text, u"");
  def.AddModule("System", kSystem + std::string("[Return Type]\nHUGE=") + std::string(1024, 't') + "\n");
  def.AddModule("Servo", "[Method]\nDELAY=_d();\n[Arg Define]\nDELAY=INT\n");

  const std::tuple<std::u16string, std::int32_t, std::u16string> variables[] = {
      {u"timer", 1, u"word"}, {u"PortA", 1, u"byte"}, {u"PORTB", 2034, u""},
      {u"HUGE", 2021, u""}};  // the compiler reads the type into 1,024 bytes
  for (const auto& [name, result, type] : variables) {
    EXPECT_EQ(GetVariableDefine(name, text), result);
    EXPECT_EQ(text, type);
    // The compiler's 8-bit name is answered alike.
    text = u"stale";
    EXPECT_EQ(GetVariableDefine(WideToField(name), text), result);
    EXPECT_EQ(text, type);
  }

  const std::tuple<std::string, std::u16string, std::int32_t, std::u16string> definitions[] = {
      {"System", u"DELAY(10)", 1, u"INT"},
      {"system", u"delay 10", 1, u"INT"},
      {"System", u"DELAY", 1, u"INT"},
      {"System", u"BEEP()", 1, u""},        // a method without an argument definition
      {"System", u"(x)", 1, u""},           // the empty name finds the entry with an empty head
      {"System", u"FLY(1)", 2012, u""},
      {"Servo", u"DELAY(1)", 1, u"INT"},    // a module answers for the methods it describes
      {"Servo", u"BEEP()", 2012, u""},      // but only System for those it does not
      {"Lcd", u"DELAY(1)", 2000, u""},      // but a missing archive comes first
  };
  for (const auto& [module, call, result, definition] : definitions) {
    SCOPED_TRACE(module);
    text = u"stale";
    EXPECT_EQ(GetArgDefine(module, call, text), result);
    EXPECT_EQ(text, definition);
    text = u"stale";
    EXPECT_EQ(GetArgDefine(module, WideToField(call), text), result);
    EXPECT_EQ(text, definition);
  }

  // A function's [Param Check] entry: its typeof words as written.
  def.AddModule("Arm", "[Method]\nMOVE=_m(%ARG1%);\n[Param Check]\nMove=typeofbyte,typeofword\nBIG=" +
                           std::string(4096, 't') + "\n");
  const std::tuple<std::string, std::string, std::int32_t, std::u16string> checks[] = {
      {"Arm", "move", 1, u"typeofbyte,typeofword"},
      {"arm", "MOVE", 1, u"typeofbyte,typeofword"},
      {"Arm", "Stop", 2012, u""},
      {"Arm", "BIG", 2021, u""},  // past the caller's 4096 bytes
      {"Lcd", "Move", 2000, u""},
  };
  for (const auto& [module, function, result, types] : checks) {
    SCOPED_TRACE(module + "." + function);
    text = u"stale";
    EXPECT_EQ(GetParamCheck(module, function, text), result);
    EXPECT_EQ(text, types);
  }
}

namespace {

// A little over the 1024 records from which a list's file is written ahead.
constexpr int kLargeList = 1100;

void FillLargeTextLists(int records = kLargeList) {
  for (int i = 0; i < records; ++i) {
    WriteGlobalDefine(u"int v" + std::u16string(static_cast<std::size_t>(i % 5 + 1), u'x') + u";");
    WriteFunctionName(u"f" + std::u16string(static_cast<std::size_t>(i % 3 + 1), u'y'));
  }
}

// Read whole: the files of large lists are megabytes.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> ListBytes(std::int32_t type) {
  plat::LeWriter whole;
  WriteListRecords(*GlobalList(type), whole);
  return whole.Data();
}

// Names of a folder's siblings of files being saved (hidden, ending in ".new").
std::vector<std::string> Siblings(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".new")) found.push_back(name);
  }
  return found;
}

}  // namespace

// The files of a large program's lists are written while the lists grow.
// Whatever happens to a list before it is saved (records changed behind the
// writers, a new path, the list freed), its file holds the list as it is
// when saved, or stays as it was, and no sibling is left behind.
TEST(CatalogLists, LargeListsWrittenAheadHoldTheListAsSaved) {
  DefFolder def;
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {}},
      {"a record changed behind the writers", [] { GlobalList(kGlobalDefineList)->At(7) = TextRecord{u"int changed;"}; }},
      {"an early record changed through its typed access",
       [] {
         CExPtrList& list = *GlobalList(kGlobalDefineList);
         list.Get<TextRecord>(2)->text = u"int early;";
       }},
      {"records appended behind the writers", [] { GlobalList(kFunctionNameList)->Append(TextRecord{u"late"}); }},
      {"the list replaced by a copy of another", [] {
         CExPtrList other = *GlobalList(kFunctionNameList);
         other.listType = kGlobalDefineList;
         other.path = GlobalList(kGlobalDefineList)->path;
         *GlobalList(kGlobalDefineList) = other;
       }},
      {"the list emptied and filled anew", [] {
         GlobalList(kGlobalDefineList)->RemoveAll();
         for (int i = 0; i < kLargeList; ++i) GlobalList(kGlobalDefineList)->Append(TextRecord{u"int w;"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeRunTimeEventLists();
    InitialGlobalLists();
    FillLargeTextLists();
    c.change();
    ASSERT_EQ(SaveRunTimeLists(), 0);
    for (const std::int32_t type : {kGlobalDefineList, kFunctionNameList})
      EXPECT_EQ(FileBytes(GlobalList(type)->path), ListBytes(type)) << "list " << type;
  }
  const std::string folder = std::filesystem::path(GlobalList(kGlobalDefineList)->path).parent_path().string();

  // A new path: the file lands there, and the old one stays as it was.
  FreeRunTimeEventLists();
  InitialGlobalLists();
  const std::vector<std::uint8_t> before = FileBytes(GlobalList(kGlobalDefineList)->path);
  const std::string oldPath = GlobalList(kGlobalDefineList)->path;
  FillLargeTextLists();
  GlobalList(kGlobalDefineList)->path = def.File("elsewhere.tmp");
  ASSERT_EQ(SaveGlobalList(kGlobalDefineList), 0);
  EXPECT_EQ(FileBytes(def.File("elsewhere.tmp")), ListBytes(kGlobalDefineList));
  EXPECT_EQ(FileBytes(oldPath), before);

  // Freed without saving: the files stay as they were.
  const std::vector<std::uint8_t> names = FileBytes(GlobalList(kFunctionNameList)->path);
  FreeRunTimeEventLists();
  InitialGlobalLists();
  FillLargeTextLists();
  FreeRunTimeEventLists();
  EXPECT_EQ(FileBytes(GlobalList(kFunctionNameList)->path), names);
  EXPECT_EQ(FileBytes(oldPath), before);
  EXPECT_EQ(Siblings(folder), std::vector<std::string>{});
  EXPECT_EQ(Siblings(def.Folder()), std::vector<std::string>{});
}

// Where several lists fail to save, the status is that of the first failing
// list in the saving order, however many are saved side by side.
TEST(CatalogLists, LargeListsSavedTogetherKeepTheirOrderOfFailures) {
  DefFolder def;
  FreeRunTimeEventLists();
  InitialGlobalLists();
  FillLargeTextLists(1200);
  std::filesystem::create_directory(def.File("a-folder"));
  GlobalList(kGlobalDefineList)->path = def.File("a-folder");
  GlobalList(kFunctionNameList)->path = def.File("no-folder/ListObject4.tmp");
  EXPECT_EQ(SaveRunTimeLists(), EISDIR);
  GlobalList(kGlobalDefineList)->path = def.File("ListObject3.tmp");
  EXPECT_EQ(SaveRunTimeLists(), ENOENT);
  FreeRunTimeEventLists();
}
