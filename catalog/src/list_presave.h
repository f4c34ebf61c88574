// A large list's file written while the list still grows: the records
// appended are laid out at once and written to the file's sibling on a
// thread of its own, so that saving the list at the end has little left to
// write. The file takes its place only when the list saved is exactly the
// one written ahead, at the same path; else nothing is replaced and the
// list is saved the usual way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/ex_ptr_list.h"
#include "catalog/list_layout.h"
#include "platform/write_behind.h"

namespace catalog {

class ListPreSave {
 public:
  // Begins the file of the list at `path` (its path as the list names it).
  explicit ListPreSave(std::string path);

  // Lays out the records appended since the last call; each run of about a
  // quarter MiB of the file goes to the writing thread.
  void Take(const CExPtrList& list);
  // Hands the records of `list` not yet laid out to the writing thread as
  // the last run, to be written while the caller goes on: Finish then only
  // checks and completes. A record appended between the two is a change like
  // any other, and leaves nothing replaced.
  void Close(const CExPtrList& list);
  // Writes the rest of `list` and puts the file in place: false, with
  // nothing replaced, when the list or its path is not the one written ahead
  // or a write failed.
  bool Finish(const CExPtrList& list);

 private:
  // Records of the list from `first` up to `end`, laid out.
  struct Run {
    CompactRecords laidOut;
    std::size_t first = 0;
    std::size_t end = 0;
  };
  void HandOver();
  // True when the runs handed over hold exactly the records of `list`.
  bool Holds(const CExPtrList& list) const;

  const std::string path_;
  std::uint64_t generation_ = 0;  // the list's, when its first records were laid out
  bool begun_ = false;
  bool closed_ = false;  // the last run is handed over
  Run open_;  // the run being laid out; its end is the records laid out so far
  std::vector<std::shared_ptr<const Run>> runs_;  // handed over, in file order
  plat::WriteBehind file_;
};

}  // namespace catalog
