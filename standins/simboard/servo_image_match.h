// Tells a servo manager image among the images the board is given: it is one
// of the Lib folder's ServoUI/ServoStop images, byte for byte except at the
// places of the module ids, which say the ids the editor patched in.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servo_image_places.h"

namespace simboard {

struct ServoImageMatch {
  servoimage::ImageKind kind;
  std::uint8_t id0 = 0;
  std::uint8_t id1 = 0;
  std::string libImage;  // the file name it matched
};

// `image` is the board's program memory (the bytes after the file header).
std::optional<ServoImageMatch> MatchServoImage(const std::string& libFolder, const std::vector<std::uint8_t>& image);

// The Lib folder beside the folder of the running program.
std::string DefaultServoLibFolder();

}  // namespace simboard
