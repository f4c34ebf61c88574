// Module archives (.arf): read from their bytes, then looked up the way a
// compile looks them up.
#include <cstdint>

#include "catalog/module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  catalog::CModule module;
  plat::LeReader in({data, size});
  if (!module.Serialize(in)) return 0;
  for (const catalog::ReturnTypeRecord& r : module.returnTypes) (void)module.GetTypeFromList(r.name);
  for (const catalog::EventAliasRecord& e : module.eventAliases) {
    std::u16string name(e.alias.begin(), e.alias.end());
    (void)module.EventAliasNameCheck(name);
  }
  (void)module.GetFormatIOInfo(u"PIN");
  (void)module.GetFormatterFunction(u"DEC", u"SEROUT");
  return 0;
}
