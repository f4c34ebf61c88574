#include "catalog/global_lists.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "catalog/expansion_support.h"
#include "catalog/module_folder.h"
#include "catalog/result_codes.h"
#include "list_presave.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"

namespace catalog {
namespace {

// Made at their first use, not as the library loads: a list allocates as it
// is made, and no shortage of memory can be told before the program runs.
// One that stops the making is met by the caller, and the next use makes
// them anew.
std::array<CExPtrList, 7>& Lists() {
  static std::array<CExPtrList, 7> lists = [] {
    std::array<CExPtrList, 7> made;
    for (std::size_t type = 0; type < made.size(); ++type) made[type].listType = static_cast<std::int32_t>(type);
    return made;
  }();
  return lists;
}

// A list of at least this many records is megabytes of records: its file is
// written while the compile still runs, and it is saved on a thread of its own.
constexpr std::size_t kLargeListRecords = 1024;

// The files of the large lists of this compile, written ahead.
std::array<std::unique_ptr<ListPreSave>, 7>& PreSaves() {
  static std::array<std::unique_ptr<ListPreSave>, 7> preSaves;
  return preSaves;
}
bool gWritingAhead = false;  // from InitialGlobalLists to the lists' freeing

void DropPreSaves() {
  for (auto& preSave : PreSaves()) preSave.reset();
}

int SaveOne(std::int32_t listType) {
  CExPtrList& list = *GlobalList(listType);
  std::unique_ptr<ListPreSave> preSave = std::move(PreSaves()[static_cast<std::size_t>(listType)]);
  if (preSave && preSave->Finish(list)) return 0;
  // Whatever kept it from completing, its file is gone before the list is saved anew.
  preSave.reset();
  errno = 0;
  if (SaveListFile(list)) return 0;
  return errno ? errno : EIO;
}

std::int32_t AppendText(std::int32_t listType, std::u16string text) {
  // A text record holds 2047 units; a longer text is refused, not cut.
  if (text.size() >= kTextRecordUnits) return static_cast<std::int32_t>(kListRecordFailed);
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  CExPtrList& list = *GlobalList(listType);
  list.Append(TextRecord{std::move(text)});
  std::unique_ptr<ListPreSave>& preSave = PreSaves()[static_cast<std::size_t>(listType)];
  if (!preSave && gWritingAhead && list.Count() >= kLargeListRecords && !list.path.empty())
    preSave = std::make_unique<ListPreSave>(list.path);
  if (preSave) preSave->Take(list);
  return static_cast<std::int32_t>(kResultOk);
}

}  // namespace

CExPtrList* GlobalList(std::int32_t listType) {
  if (listType < 0 || listType > 6) return nullptr;
  return &Lists()[static_cast<std::size_t>(listType)];
}

std::mutex& GlobalListsMutex() {
  static std::mutex mutex;
  return mutex;
}

void InitialGlobalLists() {
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  for (auto type : kGlobalListOrder) InitListPath(*GlobalList(type), type);
  DropPreSaves();
  gWritingAhead = true;
  BeginLookupPhase();
}

std::int32_t WriteGlobalDefine(std::u16string text) { return AppendText(kGlobalDefineList, std::move(text)); }
std::int32_t WriteFunctionName(std::u16string name) { return AppendText(kFunctionNameList, std::move(name)); }

std::int32_t WritePeripheralName(std::string_view typeName, std::string_view name, std::int32_t nameLength,
                                 std::uint16_t id) {
  const std::size_t take = nameLength <= 0 ? 0 : std::min<std::size_t>(name.size(), static_cast<std::size_t>(nameLength));
  if (take >= kPeripheralNameWidth || typeName.size() >= kModuleTypeNameWidth)
    return static_cast<std::int32_t>(kListRecordFailed);
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  GlobalList(kPeripheralNameList)->Append(PeripheralNameRecord{std::string(name.substr(0, take)), std::string(typeName), id});
  return static_cast<std::int32_t>(kResultOk);
}

std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length) {
  if (length > 0 && !data) return static_cast<std::int32_t>(kListRecordFailed);
  RomDataRecord record;
  record.address = address;
  record.length = length;
  std::copy(data, data + length, record.data.begin());
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  GlobalList(kRomDataList)->Append(std::move(record));
  return static_cast<std::int32_t>(kResultOk);
}

std::int32_t LoadROMData() {
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  CExPtrList& list = *GlobalList(kRomDataList);
  list.RemoveAll();
  const auto folder = plat::TempFolder();
  return folder && LoadListFile(list, kRomDataList, *folder, 1) ? static_cast<std::int32_t>(kResultOk)
                                                                : static_cast<std::int32_t>(kListFileMissing);
}

int SaveRunTimeLists() { return SaveGlobalList(-1); }

int SaveGlobalList(std::int32_t listType) {
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  if (listType >= 0 && listType <= 6) return SaveOne(listType);
  if (listType != -1) return 0;
  // A list that cannot be written is skipped; the others are still saved.
  // A large list is megabytes of records, most of the time in the kernel's
  // writes. One written ahead hands its last records to its thread first, to
  // be written while the small lists are saved, and is then only completed
  // here; one not written ahead is saved on a thread of its own. The small
  // ones go first: a large file replaced may free its blocks meanwhile, which
  // holds up any save in the folder on a disk that is told of freed blocks.
  std::array<int, kGlobalListOrder.size()> failed{};
  std::array<std::exception_ptr, kGlobalListOrder.size()> stopped{};  // on a saver's thread: no memory
  std::array<bool, kGlobalListOrder.size()> writtenAhead{};
  for (std::size_t i = 0; i < kGlobalListOrder.size(); ++i) {
    const auto type = kGlobalListOrder[i];
    if (const auto& preSave = PreSaves()[static_cast<std::size_t>(type)]) {
      preSave->Close(*GlobalList(type));
      writtenAhead[i] = true;
    }
  }
  {
    for (std::size_t i = 0; i < kGlobalListOrder.size(); ++i)
      if (!writtenAhead[i] && GlobalList(kGlobalListOrder[i])->Count() < kLargeListRecords)
        failed[i] = SaveOne(kGlobalListOrder[i]);
    for (std::size_t i = 0; i < kGlobalListOrder.size(); ++i)
      if (writtenAhead[i]) failed[i] = SaveOne(kGlobalListOrder[i]);
    std::vector<std::jthread> savers;
    for (std::size_t i = 0; i < kGlobalListOrder.size(); ++i)
      if (!writtenAhead[i] && GlobalList(kGlobalListOrder[i])->Count() >= kLargeListRecords) {
        try {
          savers.emplace_back([&failed, &stopped, i] {
            try {
              failed[i] = SaveOne(kGlobalListOrder[i]);
            } catch (...) {
              stopped[i] = std::current_exception();
            }
          });
        } catch (const std::system_error&) {
          failed[i] = SaveOne(kGlobalListOrder[i]);  // no thread to be had: saved here
        }
      }
  }
  // Each saver has ended: what stopped one stops the caller.
  for (const std::exception_ptr& stop : stopped)
    if (stop) std::rethrow_exception(stop);
  for (const int status : failed)
    if (status) return status;
  return 0;
}

void FreeGlobalList(std::int32_t listType) {
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  if (listType >= 0 && listType <= 5) {
    PreSaves()[static_cast<std::size_t>(listType)].reset();
    GlobalList(listType)->RemoveAll();
  } else if (listType == -1) {
    for (std::int32_t type = 0; type <= 5; ++type) {
      PreSaves()[static_cast<std::size_t>(type)].reset();
      GlobalList(type)->RemoveAll();
    }
  }
}

void FreeRunTimeEventLists() {
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  gWritingAhead = false;
  DropPreSaves();
  for (std::int32_t type : {0, 1, 2, 6, 3, 4, 5}) GlobalList(type)->RemoveAll();
  EndLookupPhase();
}

}  // namespace catalog
