// Readable listings of module archives and list files.
#pragma once
#include <cstdint>
#include <ostream>
#include <string_view>

#include "catalog/ex_ptr_list.h"
#include "catalog/module.h"

namespace modcat {

void DumpModule(const catalog::CModule& module, std::ostream& out);
void DumpList(const catalog::CExPtrList& list, std::ostream& out);
// The list type whose file name matches the last path component, or -1.
std::int32_t ListTypeFromFileName(std::string_view path);

}  // namespace modcat
