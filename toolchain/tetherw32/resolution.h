// Resolution after pass 1: global names and classes, types, publics and
// externals. Each run handles only the entries that earlier runs have not.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

bool ResolveTables(LinkTables& tables, LinkerMessages& messages);

// Every external that nothing resolved, as (symbol, file), module by module in link order.
std::vector<std::pair<std::string, std::string>> UnresolvedExternals(const LinkTables& tables);

}  // namespace tether
