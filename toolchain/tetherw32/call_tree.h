// The call tree of procedures' local data sections: who calls whom, and how
// deep each section lies below the roots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

// A section as (module, section index from 1).
using SectionKey = std::pair<std::size_t, std::uint16_t>;

struct CallTree {
  std::map<SectionKey, std::vector<SectionKey>> callees;  // per calling section, each callee once
  std::map<SectionKey, int> levels;                       // the deepest level of every section in the tree
  std::vector<SectionKey> order;  // depth first from the roots in link order, each section once
  int deepest = 0;

  bool Contains(const SectionKey& key) const { return levels.count(key) != 0; }
  bool IsCaller(const SectionKey& key) const { return callees.count(key) != 0; }
};

// Resolves the callees that are externals and gives every section its level.
// False after a fatal message (L1049, L1051, L1061).
bool BuildCallTree(const LinkTables& tables, CallTree& tree, LinkerMessages& messages);

}  // namespace tether
