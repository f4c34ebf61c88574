// A "System" module filled in memory, for the expanders that read its entries.
#pragma once
#include <string>
#include <vector>

#include "catalog/call_definitions.h"
#include "catalog/module.h"

namespace catalog_test {

struct SystemModule : catalog::CModule {
  SystemModule& ArgDefine(const std::string& name, const std::string& text) {
    argDefines.push_back({"System", name, text});
    return *this;
  }
  SystemModule& ParamCheck(const std::string& name, const std::string& text) {
    paramChecks.push_back({"System", name, text});
    return *this;
  }
  // Unlike ArgDefine and ParamCheck, the first field comes from the caller rather than being fixed
  // to "System".
  SystemModule& Other(const std::string& kind, const std::string& name, const std::string& text) {
    otherFunctions.push_back({kind, name, text});
    return *this;
  }
  // BusDefs and Params run the real parsers over the entries added so far and return only the
  // parsed definitions.
  std::vector<catalog::BusCallDef> BusDefs(catalog::BusFamily family) const {
    std::vector<catalog::BusCallDef> defs;
    catalog::ParseBusCallDefs(*this, family, defs);
    return defs;
  }
  std::vector<catalog::SystemParamDef> Params() const {
    catalog::SystemParamLists lists;
    catalog::ParseSystemParamDefs(*this, lists);
    return lists.params;
  }
};

}  // namespace catalog_test
