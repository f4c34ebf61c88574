// List files: the first byte picks the list type (0 to 7), the rest is the
// file; what reads back is written again and must read back the same count.
#include <cstdint>
#include <cstdlib>

#include "catalog/ex_ptr_list.h"
#include "catalog/list_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  catalog::CExPtrList list;
  list.listType = data[0] % 8;
  plat::LeReader in({data + 1, size - 1});
  (void)catalog::ReadListRecords(list, in);
  plat::LeWriter out;
  catalog::WriteListRecords(list, out);
  catalog::CExPtrList back;
  back.listType = list.listType;
  plat::LeReader again(out.Data());
  if (!catalog::ReadListRecords(back, again) || back.Count() != list.Count()) std::abort();
  return 0;
}
