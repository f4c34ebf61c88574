/*
 * Identifies a loaded image as one of the Lib folder's servo manager images. MatchServoImage lists
 * the folder in sorted order and keeps the files whose names KindOfImageName accepts. For each one
 * it lays the board's image over the file after the file's header, puts back the file's bytes at
 * the kind's patch places, and compares. The first equal file whose module ids read back is the
 * match. DefaultServoLibFolder places Lib beside the folder of the executable.
 */
#include "servo_image_match.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/binio.h"
#include "usb/mtp_image.h"

namespace simboard {

std::string DefaultServoLibFolder() {
  std::error_code ec;
  // When /proc/self/exe cannot be read, the relative folder "Lib" is used.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "Lib";
  // /opt/x/bin/simboard gives /opt/x/Lib.
  return (self.parent_path().parent_path() / "Lib").string();
}

std::optional<ServoImageMatch> MatchServoImage(const std::string& libFolder, const std::vector<std::uint8_t>& image) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> names;
  // Any listing error ends the loop quietly; an unreadable folder yields no names and so nullopt.
  for (fs::directory_iterator it(libFolder, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path());
  // The sort makes the result independent of directory order when several files would match.
  std::sort(names.begin(), names.end());
  for (const fs::path& path : names) {
    servoimage::ImageKind kind;
    int boardId = 0;
    if (!servoimage::KindOfImageName(path.filename().string(), kind, boardId)) continue;
    // As every reader of a user's file: a named pipe or a device in the folder is passed over.
    std::vector<std::uint8_t> file;
    if (!plat::ReadFile(path.string(), file, usb::kMostImageFileBytes)) continue;
    if (file.size() < servoimage::kMinImageFileSize) continue;
    // The board's copy with the Lib file's header in front, so the places keep their file offsets.
    std::vector<std::uint8_t> board(file);
    // Only the overlap is compared: an image shorter than the file's body is checked over its own
    // length, and bytes past the file's end are ignored.
    const std::size_t span = std::min(image.size(), file.size() - servoimage::kMtpHeaderBytes);
    std::copy_n(image.begin(), span, board.begin() + servoimage::kMtpHeaderBytes);
    std::vector<std::uint8_t> masked(board);
    // masked takes the file's bytes at the patch places so that different ids do not spoil the
    // comparison, while board keeps the image's bytes there for ReadModuleIds.
    for (const servoimage::PatchPlace& place : servoimage::PatchPlaces(kind)) masked[place.offset] = file[place.offset];
    if (!std::equal(masked.begin() + servoimage::kMtpHeaderBytes,
                    masked.begin() + static_cast<std::ptrdiff_t>(servoimage::kMtpHeaderBytes + span),
                    file.begin() + servoimage::kMtpHeaderBytes))
      continue;
    ServoImageMatch match{kind, 0, 0, path.filename().string()};
    // A file whose ids cannot be read does not count, and the search goes on.
    if (!servoimage::ReadModuleIds(board, kind, match.id0, match.id1)) continue;
    return match;
  }
  return std::nullopt;
}

}  // namespace simboard
