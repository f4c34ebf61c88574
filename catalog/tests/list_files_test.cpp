/*
 * Checks the binary list files. After a 4-byte count, each record type has a fixed byte layout,
 * and every record must read back unchanged. Other tests cover damaged or missing files, the fixed
 * file name of each list type, and where InitialGlobalLists puts the files. SaveListFile writes a
 * CExPtrList to its path. LoadListFile appends records read from that path (last argument 1) or
 * from the type's file in the given folder (0), and returns 1 only when the whole file was read.
 * Tests that call SetModuleFolder reset it with an empty folder at the end, since it is
 * process-wide.
 */
#include <gtest/gtest.h>

#include "catalog/ex_ptr_list.h"
#include "catalog/global_lists.h"
#include "catalog/list_layout.h"
#include "catalog/module_folder.h"
#include "platform/paths.h"

#include <cstdlib>
#include <optional>
#include "temp_folder.h"

using namespace catalog;
using catalog_test::Bytes;
using catalog_test::TempFolder;

namespace {

struct LayoutCase {
  const char* what;
  std::int32_t type;
  ListRecord record;
  std::vector<std::uint8_t> expected;  // the record's bytes after the 4-byte count
};

RunTimeEventRecord SampleEvent() {
  RunTimeEventRecord r;
  r.moduleTypeName = "Servo";
  r.eventFunctionName = "_M2E1()";
  r.instanceName = "arm";
  // 0x0102 and 0x8005 have two distinct bytes each, so the layout check catches a swapped byte
  // order or a field cut to one byte.
  r.eventNumber = 0x0102;
  r.eventGroup = 2;
  r.moduleId = 2;
  r.eventCount = 3;
  r.groupMask = 0x8005;
  return r;
}

EventGroupRecord SampleGroup() {
  EventGroupRecord r;
  r.moduleTypeName = "Servo";
  r.eventFunctionPrefix = "_M2E";
  r.instanceName = "arm";
  r.firstEventNumber = 1;
  r.moduleId = 2;
  // Flags 1 and 7 become the 32-bit words at record offsets 648 and 672; flag 8 would land at 676,
  // past the record's end.
  r.SetEventFlag(1);
  r.SetEventFlag(7);
  r.SetEventFlag(8);  // outside 0..7: sets nothing
  return r;
}

RomDataRecord SampleRom() {
  RomDataRecord r;
  r.address = 0x10;
  r.length = 3;
  // Only the first length bytes are written, so data[1] = 0 still goes to the file while later
  // bytes do not.
  r.data[0] = 0xAA;
  r.data[1] = 0x00;
  r.data[2] = 0x55;
  return r;
}

std::vector<LayoutCase> LayoutCases() {
  // 2047 units fill 4094 of the record's 4096 bytes, leaving the last unit zero.
  std::u16string longText(2047, u'x');
  // An event record is a 256-byte function name, a 128-byte module type and a 256-byte instance,
  // then numbers at 640 to 647. An event group has eight 4-byte flag words from 644, so 644 + 32 =
  // 676. A debug record has a 14-byte head of id, kind and two unit counts, then the units: 14 +
  // 2*2 + 4*2 = 26 for "%d" and "BYTE". ROM data takes 2 + length bytes, and a keyword is its unit
  // count and units, 4 + 2*2 = 8.
  return {
      {"run-time event: function name first, 648 bytes", kRunTimeEventList, SampleEvent(),
       Bytes(648).Text(0, "_M2E1()").Text(256, "Servo").Text(384, "arm").U16(640, 0x0102).U16(642, 2)
           .U8(644, 2).U8(645, 3).U16(646, 0x8005).data},
      {"event group, 676 bytes", kEventGroupList, SampleGroup(),
       Bytes(676).Text(0, "Servo").Text(128, "_M2E").Text(384, "arm").U16(640, 1).U16(642, 2)
           .U32(644 + 4 * 1, 1).U32(644 + 4 * 7, 1).data},
      {"global definition text, 4096 bytes", kGlobalDefineList, TextRecord{u"int a;"},
       Bytes(4096).Units(0, u"int a;").data},
      {"function name of 2047 units keeps one zero unit", kFunctionNameList, TextRecord{longText},
       Bytes(4096).Units(0, longText).data},
      {"debug information, texts without terminator", kDebugInfoList, DebugInfoRecord{7, 1, u"%d", u"BYTE"},
       Bytes(14 + 4 + 8).U16(0, 7).U32(2, 1).U32(6, 2).U32(10, 4).Units(14, u"%d").Units(18, u"BYTE").data},
      {"debug information with empty texts, 14 bytes", kDebugInfoList, DebugInfoRecord{255, 6, u"", u""},
       Bytes(14).U16(0, 255).U32(2, 6).data},
      {"ROM data: address, length, the bytes in use", kRomDataList, SampleRom(),
       Bytes(5).U8(0, 0x10).U8(1, 3).U8(2, 0xAA).U8(4, 0x55).data},
      {"ROM data of length 0, 2 bytes", kRomDataList, RomDataRecord{}, Bytes(2).data},
      {"peripheral declaration, 194 bytes", kPeripheralNameList, PeripheralNameRecord{"arm", "Servo", 0x0203},
       Bytes(194).Text(0, "arm").Text(64, "Servo").U16(192, 0x0203).data},
      {"keyword: length then units", kKeywordList, TextRecord{u"If"}, Bytes(8).U32(0, 2).Units(4, u"If").data},
  };
}

}  // namespace

TEST(ListFile, RecordLayoutsMatchTheTablesAndReadBack) {
  for (const auto& c : LayoutCases()) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    CExPtrList list;
    list.listType = c.type;
    list.path = tmp.File("list.bin");
    ASSERT_TRUE(list.Append(c.record));
    ASSERT_EQ(SaveListFile(list), 1);

    // The file starts with a count of 1 before the record bytes.
    auto expected = Bytes(4).U32(0, 1).data;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(tmp.Read("list.bin"), expected);

    CExPtrList back;
    back.path = list.path;
    ASSERT_EQ(LoadListFile(back, c.type, {}, 1), 1);
    ASSERT_EQ(back.Count(), 1u);
    // Reading back must reproduce the record itself, not only its bytes.
    EXPECT_TRUE(back.At(0) == c.record);
  }
}

TEST(ListFile, RomDataReadsBackWithZeroFilledData) {
  TempFolder tmp;
  // Length 0 and a record whose unused data bytes are garbage in memory.
  RomDataRecord dirty = SampleRom();
  // Index 200 lies beyond length 3, so it is never saved and reads back as 0.
  dirty.data[200] = 0xEE;
  CExPtrList list;
  list.listType = kRomDataList;
  list.path = tmp.File("rom.dat");
  list.Append(RomDataRecord{});
  list.Append(dirty);
  ASSERT_EQ(SaveListFile(list), 1);
  CExPtrList back;
  back.path = list.path;
  ASSERT_EQ(LoadListFile(back, kRomDataList, {}, 1), 1);
  ASSERT_EQ(back.Count(), 2u);
  // A record of length 0 reads back as kRomDataSize zero bytes.
  EXPECT_EQ(back.Get<RomDataRecord>(0)->data, std::vector<std::uint8_t>(kRomDataSize));
  EXPECT_EQ(back.Get<RomDataRecord>(1)->data[200], 0);
  EXPECT_EQ(back.Get<RomDataRecord>(1)->data[2], 0x55);
}

TEST(ListFile, CountsAndAppending) {
  TempFolder tmp;
  CExPtrList empty;
  empty.listType = kGlobalDefineList;
  empty.path = tmp.File("empty.tmp");
  ASSERT_EQ(SaveListFile(empty), 1);
  EXPECT_EQ(tmp.Read("empty.tmp"), std::vector<std::uint8_t>(4, 0));

  // A count of 0xFFFFFFFF reads as negative and loads no records, yet the load still reports
  // success.
  tmp.Write("negative.tmp", Bytes(4).U32(0, 0xFFFFFFFF).data);
  const std::pair<const char*, std::size_t> cases[] = {{"empty.tmp", 0}, {"negative.tmp", 0}};
  for (const auto& [name, count] : cases) {
    SCOPED_TRACE(name);
    CExPtrList list;
    list.path = tmp.File(name);
    EXPECT_EQ(LoadListFile(list, kGlobalDefineList, {}, 1), 1);
    EXPECT_EQ(list.Count(), count);
  }

  // Loading into a list that holds records appends after them.
  CExPtrList two;
  two.listType = kFunctionNameList;
  two.path = tmp.File("two.tmp");
  two.Append(TextRecord{u"a"});
  two.Append(TextRecord{u"b"});
  ASSERT_EQ(SaveListFile(two), 1);
  CExPtrList list;
  list.listType = kFunctionNameList;
  list.Append(TextRecord{u"first"});
  list.path = two.path;
  ASSERT_EQ(LoadListFile(list, kFunctionNameList, {}, 1), 1);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Get<TextRecord>(0)->text, u"first");
  EXPECT_EQ(list.Get<TextRecord>(2)->text, u"b");
}

// A large program's lists run to megabytes: saved in pieces, they are still
// the bytes the whole-list writer gives, and read back whole.
TEST(ListFile, LongListsAreSavedWhole) {
  TempFolder tmp;
  CExPtrList list;
  list.listType = kGlobalDefineList;
  list.path = tmp.File("long.tmp");
  // The run of x's cycles from 1 to 9; record 98 has 98 % 9 + 1 = 9 of them.
  for (int i = 0; i < 100; ++i) list.Append(TextRecord{u"int v" + std::u16string(static_cast<std::size_t>(i % 9 + 1), u'x')});
  ASSERT_EQ(SaveListFile(list), 1);
  plat::LeWriter whole;
  // The whole-list writer gives the reference bytes: a 4-byte count plus 100 records of 4096 bytes
  // each.
  WriteListRecords(list, whole);
  EXPECT_EQ(whole.Size(), 4u + 100u * 4096u);
  EXPECT_EQ(tmp.Read("long.tmp"), whole.Data());

  CExPtrList back;
  back.path = list.path;
  ASSERT_EQ(LoadListFile(back, kGlobalDefineList, {}, 1), 1);
  ASSERT_EQ(back.Count(), 100u);
  EXPECT_EQ(back.Get<TextRecord>(98)->text, u"int vxxxxxxxxx");
}

TEST(ListFile, DamagedFilesKeepCompleteRecordsAndReportFailure) {
  TempFolder tmp;
  // Two 194-byte peripheral records after a count of 2.
  const auto twoRecords = Bytes(4 + 2 * 194).U32(0, 2).Text(4, "one").Text(4 + 194, "two").data;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::size_t kept;
  };
  auto cut = twoRecords;
  // The second record keeps only 100 of its 194 bytes.
  cut.resize(4 + 194 + 100);
  // A count of 0x7FFFFFFF with one record behind it; reading must stop at the end of the file and
  // keep that record.
  auto huge = Bytes(4 + 194).U32(0, 0x7FFFFFFF).Text(4, "one").data;
  const Case cases[] = {
      {"second record cut short", cut, 1},
      {"count far beyond the file", huge, 1},
      {"count cut short", {0x01, 0x00}, 0},
      {"empty file", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("ListObject5.tmp", c.bytes);
    CExPtrList list;
    // Flag 0 reads ListObject5.tmp, the file of kPeripheralNameList, from the folder; each damaged
    // case returns 0 but keeps every record read in full.
    EXPECT_EQ(LoadListFile(list, kPeripheralNameList, tmp.Folder(), 0), 0);
    EXPECT_EQ(list.Count(), c.kept);
    if (c.kept) {
      EXPECT_EQ(list.Get<PeripheralNameRecord>(0)->name, "one");
    }
  }

  // A debug text length beyond 8191 units is damage, not an allocation size.
  tmp.Write("debug.tmp", Bytes(4 + 14).U32(0, 1).U32(4 + 6, 0x40000000).data);
  CExPtrList debug;
  // Offset 4 + 6 is the first text length of the only record, set far beyond any valid length.
  EXPECT_EQ(LoadListFile(debug, kDebugInfoList, tmp.Folder(), 0), 0);
  EXPECT_EQ(debug.Count(), 0u);
  // A negative keyword length likewise.
  tmp.Write("Keyword.bin", Bytes(8).U32(0, 1).U32(4, 0xFFFFFFFE).data);
  CExPtrList keywords;
  // 0xFFFFFFFE reads as a length of -2, which refuses the record.
  EXPECT_EQ(LoadListFile(keywords, kKeywordList, tmp.Folder(), 0), 0);
  EXPECT_EQ(keywords.Count(), 0u);
}

TEST(ListFile, OpenFailuresLeaveTheListAlone) {
  TempFolder tmp;
  CExPtrList list;
  list.listType = kFunctionNameList;
  list.Append(TextRecord{u"kept"});
  // The file is absent: the load returns 0 and keeps the held record, yet the path is already set
  // to the folder's ListObject4.tmp.
  EXPECT_EQ(LoadListFile(list, kFunctionNameList, tmp.Folder(), 0), 0);  // no such file
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.path, tmp.File("ListObject4.tmp"));

  CExPtrList unset;
  EXPECT_EQ(SaveListFile(unset), 0);  // no path was ever set
  CExPtrList nowhere;
  // A file in a folder that does not exist cannot be created, so the save fails.
  nowhere.path = tmp.File("missing-folder/ListObject1.tmp");
  EXPECT_EQ(SaveListFile(nowhere), 0);
}

TEST(ListFile, FileNamesOfTheTypesAreFoundAgain) {
  TempFolder tmp;
  // With the module folder set to tmp, InitListPath is expected to give paths inside tmp;
  // SetModuleFolder({}) at the end returns to the default folder.
  SetModuleFolder(tmp.Folder());
  const std::pair<std::int32_t, const char*> names[] = {
      {0, "ListObject1.tmp"}, {1, "ListObject2.tmp"}, {2, "ListObject3.tmp"}, {3, "ListObject4.tmp"},
      {4, "Debug.tmp"},       {5, "~$$tmp.dat"},      {6, "ListObject5.tmp"}, {7, "Keyword.bin"},
  };
  for (const auto& [type, name] : names) {
    SCOPED_TRACE(name);
    CExPtrList list;
    InitListPath(list, type);
    EXPECT_EQ(list.listType, type);
    EXPECT_EQ(list.path, tmp.File(name));
    // Even an empty list writes its count, so the file is never empty.
    ASSERT_EQ(SaveListFile(list), 1);
    EXPECT_FALSE(tmp.Read(name).empty());
    CExPtrList back;
    EXPECT_EQ(LoadListFile(back, type, tmp.Folder(), 0), 1);
  }
  SetModuleFolder({});
}

TEST(ListFile, DebugFileNameComparesWithoutCase) {
  TempFolder tmp;
  CExPtrList written;
  written.listType = kDebugInfoList;
  written.path = tmp.File("Debug.tmp");
  written.Append(DebugInfoRecord{1, 1, u"%d", u"BYTE"});
  ASSERT_EQ(SaveListFile(written), 1);
  CExPtrList read;
  ASSERT_EQ(LoadListFile(read, kDebugInfoList, tmp.Folder(), 0), 1);  // reads "debug.tmp"
  EXPECT_EQ(read.Count(), 1u);
  // Saving under the other spelling replaces the same file rather than adding one.
  read.path = tmp.File("debug.tmp");
  ASSERT_EQ(SaveListFile(read), 1);
  // One directory entry: both saves went to the single debug file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Folder()), {}), 1);
}

TEST(ListFile, KeepPathReadsTheSetPathWhateverTheFolder) {
  TempFolder tmp;
  TempFolder other;
  CExPtrList list;
  list.listType = kFunctionNameList;
  list.path = tmp.File("mine.tmp");
  list.Append(TextRecord{u"x"});
  ASSERT_EQ(SaveListFile(list), 1);
  CExPtrList kept;
  kept.path = list.path;
  // Flag 1 keeps the set path and ignores the other folder.
  EXPECT_EQ(LoadListFile(kept, kFunctionNameList, other.Folder(), 1), 1);
  EXPECT_EQ(kept.path, list.path);
  EXPECT_EQ(kept.Count(), 1u);
  CExPtrList moved;
  moved.path = list.path;
  // Flag 0 replaces the path with the other folder's ListObject4.tmp, which does not exist, so the
  // load fails.
  EXPECT_EQ(LoadListFile(moved, kFunctionNameList, other.Folder(), 0), 0);
  EXPECT_EQ(moved.path, other.File("ListObject4.tmp"));
}

// The library's folder is an installation others share and may not write:
// without TMP the files land in the user's private folder.
TEST(ListFile, WithoutTmpTheFilesLandInThePerUserFolder) {
  TempFolder moduleFolder, runtime;
  const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> restore = savedRuntime ? std::optional<std::string>(savedRuntime) : std::nullopt;
  // Drops the trailing slash that TempFolder's folder ends with.
  const std::string runtimeFolder = runtime.Folder().substr(0, runtime.Folder().size() - 1);
  setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
  // With TMP unset, the list files go to a folder under XDG_RUNTIME_DIR.
  unsetenv("TMP");
  SetModuleFolder(moduleFolder.Folder());
  InitialGlobalLists();
  const std::string perUser = runtime.Folder() + "brisvane/tmp/";
  // rfind(perUser, 0) == 0 holds only when the path starts with the per-user folder.
  for (auto type : kGlobalListOrder) EXPECT_EQ(GlobalList(type)->path.rfind(perUser, 0), 0u);
  EXPECT_EQ(GlobalList(6)->path, perUser + "ListObject5.tmp");
  // Type 7, the keyword list, is not among the global lists.
  EXPECT_EQ(GlobalList(7), nullptr);
  SetModuleFolder({});
  // Puts XDG_RUNTIME_DIR back as it was, or removes it if it was unset before.
  if (restore) setenv("XDG_RUNTIME_DIR", restore->c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

TEST(ModuleFolder, DefaultsToTheBinaryAndCanBeSet) {
  EXPECT_EQ(GetModuleFolder(), plat::ProgramFolder());  // this code is built into the test program
  TempFolder tmp;
  std::filesystem::create_directory(tmp.File("def"));
  // The folder is given without its trailing slash; GetModuleFolder returns it with one.
  SetModuleFolder(tmp.Folder().substr(0, tmp.Folder().size() - 1));
  EXPECT_EQ(GetModuleFolder(), tmp.Folder());
  EXPECT_EQ(GetDefFolder(), tmp.File("def/"));  // "Def" found without regard to case
  SetModuleFolder({});
  // An empty folder restores the default, the test program's own folder.
  EXPECT_EQ(GetModuleFolder(), plat::ProgramFolder());
}
