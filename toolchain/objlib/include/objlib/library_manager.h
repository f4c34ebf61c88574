// The library manager's operations on one library file: name check, reading
// the directory, creating a library, adding an object file as a module,
// extracting a module as an object file and deleting a module. Every failure
// is shown through the message callback with the manager's own texts.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include "objlib/library_format.h"

namespace objlib {

enum class DirectoryResult { kLoaded, kBad, kMissing };

// A library composed whole, or no bytes and why a directory record could not hold it.
struct ComposedLibrary {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string fault;
};

class LibraryManager {
 public:
  using ShowMessage = std::function<void(const std::string&)>;

  // `workFolder` plays the current folder: extracted objects are written
  // there. The library itself is replaced whole, through a sibling that
  // nobody can foresee, so a failed write leaves it as it was.
  explicit LibraryManager(ShowMessage show, std::string workFolder = ".");

  void SetWorkFolder(std::string folder) { workFolder_ = std::move(folder); }
  const std::string& WorkFolder() const { return workFolder_; }

  // The library path to use: ".LIB" added when the last component has no
  // extension; nullopt (after U0001) for an empty path or "*.lib".
  std::optional<std::string> CheckName(const std::string& path);

  DirectoryResult ReadDirectory(const std::string& library);
  bool Create(const std::string& library);
  // Adds the object at `objectPath` as the last module, named `fileName`
  // (".OBJ" added when it has no extension). The library is unchanged after a failure.
  bool Add(const std::string& library, const std::string& objectPath, const std::string& fileName);
  // Writes module `name` as a new object file of that name in the work folder.
  bool Extract(const std::string& library, const std::string& name);
  bool Delete(const std::string& library, const std::string& name);

  // The directory as last read or written.
  const LibraryDirectory& Directory() const { return dir_; }

  // For a library made in a scratch file `draft` that later becomes `shown`:
  // every message about the library names `shown`, the file the user knows.
  void ShowLibraryAs(std::string draft, std::string shown);

 private:
  void Show(const std::string& text) { show_(text); }
  const std::string& Shown(const std::string& library) const;
  // Replaces `library` with the composed bytes; shows `cannotOpen` or
  // `cannotWrite` with the path when it cannot, and U0022 with the path and
  // why, touching nothing, when the library could not be composed whole.
  bool WriteLibrary(const std::string& library, const ComposedLibrary& composed, const char* cannotOpen,
                    const char* cannotWrite);

  ShowMessage show_;
  std::string workFolder_;
  std::string draft_;
  std::string shownDraft_;
  LibraryDirectory dir_;
};

}  // namespace objlib
