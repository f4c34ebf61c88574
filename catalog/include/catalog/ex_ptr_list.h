// A list of records of one list type that saves itself to and loads itself
// from its file (a 32-bit record count, then the records).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/list_records.h"

namespace catalog {

class CExPtrList {
 public:
  CExPtrList() = default;
  virtual ~CExPtrList() = default;

  // Native path of the list's file; empty until set.
  std::string path;
  std::int32_t listType = 0;

  // Appends at the tail; a record of the wrong kind for the list type is refused.
  bool Append(ListRecord record);
  std::size_t Count() const { return records_.size(); }
  bool IsEmpty() const { return records_.empty(); }
  // A record handed out for change counts as changed from then on.
  ListRecord& At(std::size_t i) {
    changes_.Mark(i);
    return records_[i];
  }
  const ListRecord& At(std::size_t i) const { return records_[i]; }
  // Typed access: null when record i is not a T.
  template <class T>
  const T* Get(std::size_t i) const { return std::get_if<T>(&records_[i]); }
  template <class T>
  T* Get(std::size_t i) {
    changes_.Mark(i);
    return std::get_if<T>(&records_[i]);
  }
  // Frees every record and empties the list (path and type stay).
  void RemoveAll() {
    records_.clear();
    changes_.Emptied();
  }

  // What a copy of the records taken earlier needs to know to stay valid:
  // the lowest index handed out for change since the list was last emptied
  // (SIZE_MAX for none), and how many times it was emptied or replaced.
  std::size_t ChangedFrom() const { return changes_.from; }
  std::uint64_t Generation() const { return changes_.generation; }

  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

 private:
  // A compile appends thousands of records: they stay where they were put
  // instead of moving on every growth.
  std::deque<ListRecord> records_;

  // A list copied or moved over another counts as replaced: every record changed.
  struct Changes {
    std::size_t from = SIZE_MAX;
    std::uint64_t generation = 0;
    Changes() = default;
    Changes(const Changes& other) : from(0), generation(other.generation + 1) {}
    Changes& operator=(const Changes& other) {
      from = 0;
      generation = std::max(generation, other.generation) + 1;
      return *this;
    }
    void Mark(std::size_t i) { from = std::min(from, i); }
    void Emptied() {
      from = SIZE_MAX;
      ++generation;
    }
  };
  Changes changes_;
};

// The file name of a list type. `forLoad` gives type 4 as "debug.tmp", as
// LoadListFile spells it; InitListPath writes "Debug.tmp".
std::string_view ListFileName(std::int32_t listType, bool forLoad = false);

// Stores the type and sets the path to the temporary folder (TMP, else the
// module folder) plus the type's file name; type 7 gets the module folder
// plus "Keyword.bin".
void InitListPath(CExPtrList& list, std::int32_t listType);

// Sets the path from `folder` unless it is kept, then appends the file's
// records after those the list holds. Returns 1 when the whole file was read,
// 0 when it cannot be opened or ends before its records do (complete records stay).
int LoadListFile(CExPtrList& list, std::int32_t listType, std::string_view folder, int keepPath);

// Writes the list to its path. Returns 1, or 0 when the file cannot be created.
int SaveListFile(const CExPtrList& list);

}  // namespace catalog
