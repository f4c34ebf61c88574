// Byte layouts of the list files: one writer and one reader for every list type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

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

// A stretch of a list file held compactly: its records' bytes less the zero
// padding of text records, which `zeros` places (the offset in `bytes` each
// run goes before, and its length). Records alone: no count.
struct CompactRecords {
  plat::LeWriter bytes;
  std::vector<std::pair<std::size_t, std::size_t>> zeros;
  std::size_t records = 0;  // records held
  std::size_t fileBytes = 0;  // the bytes of the stretch in the file, padding included

  // The stretch in file order as pieces to write, the padding taken from a block of zeros.
  void Pieces(std::vector<std::span<const std::uint8_t>>& pieces) const;
  void Clear();
  bool operator==(const CompactRecords& other) const {
    return bytes.Data() == other.bytes.Data() && zeros == other.zeros && records == other.records;
  }
};
// Appends the records of the list from index `first` up to `end` that fit its type.
void AppendCompactRecords(const CExPtrList& list, std::size_t first, std::size_t end, CompactRecords& out);

// Reads a record count and that many records of the list's type, appending
// them. False when the data ends early or a length field is out of range;
// the records read completely before stay in the list.
bool ReadListRecords(CExPtrList& list, plat::LeReader& in);

}  // namespace catalog
