#include "catalog/debug_info.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "catalog/global_lists.h"
#include "catalog/module_folder.h"
#include "catalog/result_codes.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"

namespace catalog {
namespace {

using Text = std::shared_ptr<const std::u16string>;

struct DebugEntry {
  std::int32_t kind = 0;
  Text command;
  Text dataType;
};

// The tables are read from a worker thread while another thread loads: every
// access holds the lock. A replaced text is freed once nothing holds it: the
// table, or the thread that was last handed it (see Handed).
struct DebugTables {
  std::mutex mutex;
  std::map<std::uint16_t, DebugEntry> entries;
};

DebugTables& Tables() {
  static DebugTables tables;
  return tables;
}

const char16_t* EmptyText() {
  static const char16_t empty[1] = {0};
  return empty;
}

void EnterRecords(CExPtrList& list, bool freeRecords) {
  DebugTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const auto& record : list) {
    const auto* r = std::get_if<DebugInfoRecord>(&record);
    if (!r) continue;
    DebugEntry& e = t.entries[r->debugId];
    e.kind = r->kind;
    e.command = std::make_shared<const std::u16string>(r->command);
    e.dataType = std::make_shared<const std::u16string>(r->dataType);
  }
  if (freeRecords) list.RemoveAll();
}

std::int32_t Load(bool freeRecords, const std::string& folder, int keepPath) {
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  CExPtrList& list = *GlobalList(kDebugInfoList);
  list.RemoveAll();
  const int whole = LoadListFile(list, kDebugInfoList, folder, keepPath);
  EnterRecords(list, freeRecords);
  return whole ? static_cast<std::int32_t>(kResultOk) : static_cast<std::int32_t>(kListFileMissing);
}

}  // namespace

std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, std::u16string_view command,
                             std::u16string_view dataType) {
  if (command.size() > kDebugTextMaxUnits || dataType.size() > kDebugTextMaxUnits)
    return static_cast<std::int32_t>(kListRecordFailed);
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  GlobalList(kDebugInfoList)->Append(DebugInfoRecord{id, kind, std::u16string(command), std::u16string(dataType)});
  return static_cast<std::int32_t>(kResultOk);
}

std::int32_t LoadDebugInfoEx(bool freeRecords, const std::string& path) {
  std::string folder;
  if (path.empty()) {
    const auto temp = plat::TempFolder();
    if (!temp) return static_cast<std::int32_t>(kListFileMissing);
    folder = *temp;
  } else {
    // "Lib\\debug.tmp" after a program folder names the Lib folder here too.
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    const auto slash = native.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  }
  return Load(freeRecords, folder, 0);
}

std::int32_t LoadDebugInfoFromTemp(bool freeRecords) {
  const auto temp = plat::TempFolder();
  if (!temp) return static_cast<std::int32_t>(kListFileMissing);
  return Load(freeRecords, *temp, 1);
}

namespace {
// A text handed out stays alive while its thread may still read it: each
// thread keeps the last one of each kind, so a load on another thread cannot
// free it under the reader.
const char16_t* Handed(Text& slot, const Text& text) {
  slot = text;
  return slot->c_str();
}
}  // namespace

const char16_t* GetDebugCommand(std::uint16_t id, std::int32_t* kind) {
  thread_local Text last;
  DebugTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  const auto found = t.entries.find(id);  // a look-up never inserts
  if (kind) *kind = found == t.entries.end() ? 0 : found->second.kind;
  return found == t.entries.end() ? EmptyText() : Handed(last, found->second.command);
}

const char16_t* GetDebugDataType(std::uint16_t id) {
  thread_local Text last;
  DebugTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  const auto found = t.entries.find(id);
  return found == t.entries.end() ? EmptyText() : Handed(last, found->second.dataType);
}

std::size_t DebugTextUnits() {
  DebugTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::size_t units = 0;
  for (const auto& [id, e] : t.entries) units += e.command->size() + e.dataType->size();
  return units;
}

}  // namespace catalog
