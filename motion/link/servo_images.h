// The servo manager images of the Lib folder, copied into a private temporary
// folder with the kit's module ids written in; the link downloads the copy
// that fits the board. The Lib images themselves are never changed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/marked_folder.h"

namespace motion {

// A folder of our own for the copies ("~KNM" and a unique ending, mode 0700)
// in the temporary folder; removed with everything in it when destroyed. It is
// a marked folder, held while the editor runs, so that the folder of an editor
// that was killed goes at the next one's Create.
class ServoTempFolder {
 public:
  // Sweeps the abandoned marked folders of `parent`, then makes the folder
  // there; false when it cannot be made.
  bool Create(const std::string& parent);
  const std::string& Path() const { return folder_.Path(); }  // ends in '/', empty before Create

 private:
  plat::MarkedFolder folder_;
};

struct ServoImageJob {
  std::string programFolder;  // holds Lib/
  std::string tempFolder;     // the copies go here
  std::uint8_t moduleId0 = 0;
  std::uint8_t moduleId1 = 1;
  // Shows the editor's string `id` (37120 for a UI copy, 146 for a stop copy).
  std::function<void(unsigned id)> showMessage;
};

// The ids the images carry for modules 0 and 1: the kit's, except that the
// two never share one, so that no request for one module reaches the other
// (an "Off" module keeps id 0 in the kit, as module 0 usually has).
std::pair<std::uint8_t, std::uint8_t> ServoImageIds(std::uint8_t kitId0, std::uint8_t kitId1);

// Copies and patches every ServoUI and then every ServoStop image; false at
// the first failure, or when either kind has no image.
bool PrepareServoManagerImages(const ServoImageJob& job);
bool CopyLibImageToTemp(const ServoImageJob& job, const std::string& fileName);
// Writes the ids into a copy; false with the kind's message when the copy
// cannot be opened or is shorter than a whole image.
bool PatchServoUiImage(const ServoImageJob& job, const std::string& copyPath);
bool PatchServoStopImage(const ServoImageJob& job, const std::string& copyPath);

}  // namespace motion
