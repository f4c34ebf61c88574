// Where this user's temporary files go: the one rule that brisbc, the module
// catalog, the IDE and the tools share, so that a writer and its readers meet
// in the same folder and nobody else can plant or read files there.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/marked_folder.h"

namespace plat {

// The temporary folder, ending in '/', links resolved:
//  - TMP, when it names an existing folder of this user that nobody else can write;
//  - inside a TMP that others can write with the sticky bit, a folder of ours:
//    "brisvane-<uid>", mode 0700 (when another user took that name, one of
//    UntakenPlace's names after it);
//  - without such a TMP, or with one where another user could move or replace
//    what we made (see SafeRealPath), the per-user folder "tmp" in the endpoint
//    folder ($XDG_RUNTIME_DIR/brisvane/tmp, else /tmp/brisvane-<uid>/tmp).
// nullopt, with `why` saying so, when that folder cannot be made safely.
std::optional<std::string> TempFolder(std::string* why = nullptr);

// Creates an empty file of this user's alone (mode 0600) in the temporary
// folder, named "<prefix><16 random hexadecimal digits><suffix>" so that
// nobody can foresee or take the name first, and returns its path; nullopt,
// with `why` saying so, when no such file can be made.
std::optional<std::string> CreateTempFile(std::string_view prefix, std::string_view suffix = ".tmp",
                                          std::string* why = nullptr);

// A folder of one run of its own inside the temporary folder, with TMP
// pointed at it for this process and every program it starts, so that two
// runs at the same time never share a file name. It is a MarkedFolder: held
// while the object lives, the hold dying with the process however it ends;
// the marked folders that no process holds any more (an IDE or a tool ended
// by SIGKILL left them) are removed when the next run's folder is made.
class ScopedTempFolder {
 public:
  ScopedTempFolder();
  ~ScopedTempFolder();  // gives TMP its old value back and removes the folder with what it holds
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  bool Ready() const { return folder_.Ready(); }
  const std::string& Path() const { return folder_.Path(); }  // ends in '/'; empty when it could not be made
  const std::string& Error() const { return error_; }

 private:
  MarkedFolder folder_;
  std::string error_;
  std::optional<std::string> savedTmp_;
};

}  // namespace plat
