// The library search: modules that define the link's open externals are
// copied out of the object libraries into temporary objects and linked like
// the objects of the command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "link_tables.h"
#include "linker_messages.h"
#include "objlib/library_format.h"

namespace tether {

// The temporary objects of a run; every one is deleted by DeleteAll, at the
// latest when the owner goes, and also when the program is stopped by SIGTERM,
// SIGINT or SIGHUP; those of a run killed outright are swept by the next
// run's library search. One owner per process.
class TemporaryObjects {
 public:
  TemporaryObjects() = default;
  TemporaryObjects(const TemporaryObjects&) = delete;
  TemporaryObjects& operator=(const TemporaryObjects&) = delete;
  ~TemporaryObjects() { DeleteAll(); }

  // A file made by plat::CreateScratchFile, which removes it when the program is stopped.
  void Add(std::string path);
  void DeleteAll();
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};

struct LoadedLibrary {
  std::string path;
  objlib::LibraryDirectory directory;
  std::vector<std::uint8_t> bytes;  // kept for copying modules out
};

struct PullEntry {
  std::size_t library = 0;  // into the loaded libraries
  std::size_t module = 0;   // into that library's modules
  bool extracted = false;
  std::string object;       // the temporary object's path
};

class LibrarySearch {
 public:
  LibrarySearch(LinkTables& tables, LinkerMessages& messages, TemporaryObjects& temporaries)
      : t_(tables), messages_(messages), temporaries_(temporaries) {}

  // Searches `libraries` (full paths, command order) until no external is
  // left open or every library has been tried; appends the temporary objects
  // to `objects`. False after a fatal message.
  bool Run(const std::vector<std::string>& libraries, std::vector<std::string>& objects);

  const std::vector<LoadedLibrary>& Loaded() const { return loaded_; }
  const std::vector<PullEntry>& Pulled() const { return pulls_; }

 private:
  bool Load(const std::string& path);
  // One pass over the loaded libraries; true when it added a module to the pull list.
  bool SearchNew();
  bool Pull(PullEntry& entry);

  LinkTables& t_;
  LinkerMessages& messages_;
  TemporaryObjects& temporaries_;
  std::vector<LoadedLibrary> loaded_;
  std::vector<PullEntry> pulls_;
};

}  // namespace tether
