// Byte layouts of the list files: one writer and one reader for every list type.
#pragma once
#include <cstdint>

#include "catalog/ex_ptr_list.h"
#include "platform/binio.h"

namespace catalog {

// Writes the record count and every record that fits the list's type.
void WriteListRecords(const CExPtrList& list, plat::LeWriter& out);

// Reads a record count and that many records of the list's type, appending
// them. False when the data ends early or a length field is out of range;
// the records read completely before stay in the list.
bool ReadListRecords(CExPtrList& list, plat::LeReader& in);

}  // namespace catalog
