// Folders this system makes among other files (the temporary folder may be a
// folder of the user's own), and the sweep of those a run left behind when it
// was killed. A folder counts as ours only by the mark made inside it with
// it, a file whose name holds the folder's own identity (a copy of the folder
// is not ours), never by its name; and it is taken only when no live run
// holds that mark locked, which says so in every process namespace.
#pragma once
#include <string>
#include <string_view>

namespace plat {

class MarkedFolder {
 public:
  MarkedFolder() = default;
  // Makes "<base><prefix>XXXXXX" (base ending in '/'), marked, mode 0700, and
  // holds it until the object goes; not Ready(), with `why` saying so, when
  // it cannot.
  MarkedFolder(const std::string& base, std::string_view prefix, std::string* why = nullptr);
  ~MarkedFolder() { Remove(); }
  MarkedFolder(MarkedFolder&& other) noexcept;
  MarkedFolder& operator=(MarkedFolder&& other) noexcept;
  MarkedFolder(const MarkedFolder&) = delete;
  MarkedFolder& operator=(const MarkedFolder&) = delete;

  bool Ready() const { return folder_ >= 0; }
  const std::string& Path() const { return path_; }  // ends in '/'
  const std::string& MarkPath() const { return markPath_; }
  // Removes the folder with what it holds (links inside are removed, never followed) and lets it go.
  void Remove();

 private:
  std::string path_, markPath_;
  int folder_ = -1;
  int mark_ = -1;  // open and locked (flock) while the folder is held
};

// Removes the folders in `base` that carry this system's mark and that no
// live run holds, with what they hold; anything else in `base` stays untouched.
void SweepAbandonedFolders(const std::string& base);

}  // namespace plat
