// The seven process-global lists of one compile (types 0 to 6).
#pragma once
#include <array>
#include <cstdint>

#include "catalog/ex_ptr_list.h"

namespace catalog {

// The order in which the global lists are set up and saved.
inline constexpr std::array<std::int32_t, 7> kGlobalListOrder = {0, 1, 6, 2, 3, 4, 5};

// The global list of a type from 0 to 6, or null for any other type.
CExPtrList* GlobalList(std::int32_t listType);

// Gives every global list its type and its path in the temporary folder.
void InitialGlobalLists();

}  // namespace catalog
