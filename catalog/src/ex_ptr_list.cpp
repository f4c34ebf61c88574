#include "catalog/ex_ptr_list.h"

#include <vector>

#include "catalog/list_layout.h"
#include "catalog/module_folder.h"
#include "list_path.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"

namespace catalog {
namespace {

// Far beyond the lists of every module of a folder.
constexpr std::size_t kMostListBytes = std::size_t{64} << 20;

}  // namespace

// A fixed file name compares without regard to case: "Debug.tmp" written by
// the compiler is the file that "debug.tmp" reads.
std::string ResolveListPath(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  if (auto found = plat::FindFixedName(folder, name)) return *found;
  return path;
}

bool RecordFitsList(std::int32_t listType, const ListRecord& record) {
  switch (listType) {
    case kRunTimeEventList: return std::holds_alternative<RunTimeEventRecord>(record);
    case kEventGroupList: return std::holds_alternative<EventGroupRecord>(record);
    case kGlobalDefineList:
    case kFunctionNameList:
    case kKeywordList: return std::holds_alternative<TextRecord>(record);
    case kDebugInfoList: return std::holds_alternative<DebugInfoRecord>(record);
    case kRomDataList: return std::holds_alternative<RomDataRecord>(record);
    case kPeripheralNameList: return std::holds_alternative<PeripheralNameRecord>(record);
    default: return false;
  }
}

bool CExPtrList::Append(ListRecord record) {
  if (!RecordFitsList(listType, record)) return false;
  records_.push_back(std::move(record));
  return true;
}

std::string_view ListFileName(std::int32_t listType, bool forLoad) {
  switch (listType) {
    case kRunTimeEventList: return "ListObject1.tmp";
    case kEventGroupList: return "ListObject2.tmp";
    case kGlobalDefineList: return "ListObject3.tmp";
    case kFunctionNameList: return "ListObject4.tmp";
    case kDebugInfoList: return forLoad ? "debug.tmp" : "Debug.tmp";
    case kRomDataList: return "~$$tmp.dat";
    case kPeripheralNameList: return "ListObject5.tmp";
    case kKeywordList: return "Keyword.bin";
    default: return {};
  }
}

void InitListPath(CExPtrList& list, std::int32_t listType) {
  list.listType = listType;
  const std::string moduleFolder = GetModuleFolder();
  if (listType >= 0 && listType <= 6) {
    // No safe temporary folder: no path, so saving fails and says so.
    const auto folder = plat::TempFolder();
    list.path = folder ? *folder + std::string(ListFileName(listType)) : std::string();
  } else if (listType == kKeywordList) {
    list.path = moduleFolder + std::string(ListFileName(listType));
  }
}

int LoadListFile(CExPtrList& list, std::int32_t listType, std::string_view folder, int keepPath) {
  if (list.path.empty() || (keepPath == 0 && !folder.empty())) {
    // The folder ends in a separator; none is added.
    list.path = std::string(folder) + std::string(ListFileName(listType, true));
  }
  list.listType = listType;
  std::vector<std::uint8_t> data;
  if (!plat::ReadFile(ResolveListPath(list.path), data, kMostListBytes)) return 0;
  plat::LeReader in(data);
  return ReadListRecords(list, in) ? 1 : 0;
}

int SaveListFile(const CExPtrList& list) {
  if (list.path.empty()) return 0;
  // A list of a large program runs to megabytes of fixed-width records: it
  // goes to the file in pieces rather than whole through memory. Pieces of a
  // quarter MiB take a third of the kernel time of 16 KiB ones, both to write
  // and to free when the next compile replaces the file.
  constexpr std::size_t kChunk = 1 << 18;
  plat::AtomicFile file(ResolveListPath(list.path));
  plat::LeWriter out;
  out.Data().reserve(kChunk + kTextRecordUnits * 2 + 4096);
  const bool written = file.Ok() && WriteListRecords(list, out, kChunk, [&](std::span<const std::span<const std::uint8_t>> pieces) {
    return file.Write(pieces);
  });
  // List files are scratch files in the temporary folder, written anew by every compile.
  return written && file.Commit(plat::Flush::kScratch) ? 1 : 0;
}

}  // namespace catalog
