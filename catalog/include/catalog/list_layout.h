// Byte layouts of the list files: one writer and one reader for every list type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "catalog/ex_ptr_list.h"
#include "platform/binio.h"

namespace catalog {

// Writes the record count and every record that fits the list's type.
void WriteListRecords(const CExPtrList& list, plat::LeWriter& out);
// The same bytes in runs of about `chunk` bytes: `drain` takes each run, and
// the last at the end, as pieces to be written one after another (what `out`
// holds then, and the records' zero padding, which `out` never holds); a false
// from it stops the writing.
bool WriteListRecords(const CExPtrList& list, plat::LeWriter& out, std::size_t chunk,
                      const std::function<bool(std::span<const std::span<const std::uint8_t>>)>& drain);

// Reads a record count and that many records of the list's type, appending
// them. False when the data ends early or a length field is out of range;
// the records read completely before stay in the list.
bool ReadListRecords(CExPtrList& list, plat::LeReader& in);

}  // namespace catalog
