#include "catalog/global_lists.h"

namespace catalog {
namespace {

std::array<CExPtrList, 7>& Lists() {
  static std::array<CExPtrList, 7> lists;
  return lists;
}

}  // namespace

CExPtrList* GlobalList(std::int32_t listType) {
  if (listType < 0 || listType > 6) return nullptr;
  return &Lists()[static_cast<std::size_t>(listType)];
}

void InitialGlobalLists() {
  for (auto type : kGlobalListOrder) InitListPath(*GlobalList(type), type);
}

}  // namespace catalog
