/*
 * Prepares the servo manager images for download. For each kind, UI first and then stop, every
 * matching image in the program's Lib folder is copied into the job's temporary folder, and the
 * two module ids are written into fixed places of the copy. PrepareServoManagerImages drives
 * PrepareKind, which lists a kind's images through LibImages, copies each one with
 * CopyLibImageToTemp and patches it through Patch; the first failure stops the whole run.
 * ServoTempFolder makes the marked folder the copies live in.
 */
#include "link/servo_images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/paths.h"
#include "servo_image_places.h"

namespace motion {
namespace {

namespace fs = std::filesystem;

// Editor string ids, passed to showMessage when a UI image or a stop image cannot be prepared.
constexpr unsigned kUnknownError = 37120;
constexpr unsigned kStopImageFailed = 146;

// The Lib images of one kind, in the order the folder lists them.
std::vector<std::string> LibImages(const std::string& programFolder, servoimage::ImageKind kind) {
  std::vector<std::string> names;
  const auto lib = plat::FindFixedName(programFolder, "Lib");
  if (!lib) return names;
  std::error_code ec;
  // An error at the start of the listing gives an empty list; an error part way through ends the
  // loop and keeps the names found so far.
  for (fs::directory_iterator it(*lib, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    servoimage::ImageKind found;
    int boardId;
    // Names that KindOfImageName does not recognise are skipped, and so are those of the other
    // kind; the board id it reports is not used here.
    if (servoimage::KindOfImageName(name, found, boardId) && found == kind) names.push_back(name);
  }
  return names;
}

bool Patch(const ServoImageJob& job, const std::string& copyPath, servoimage::ImageKind kind) {
  // The message depends only on the kind, so every failure below reports the same string for a
  // given kind.
  const unsigned message = kind == servoimage::ImageKind::Ui ? kUnknownError : kStopImageFailed;
  const auto fail = [&] {
    if (job.showMessage) job.showMessage(message);
    return false;
  };
  std::FILE* file = std::fopen(copyPath.c_str(), "r+b");  // never creates the copy
  if (!file) return fail();
  struct stat info {};
  // A copy too short for the places would be grown with zeros: refuse it.
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) < servoimage::kMinImageFileSize) {
    std::fclose(file);
    return fail();
  }
  // Each place gets one byte computed from the two module ids. After a failed seek or write, the
  // && skips the remaining writes, but the loop still walks the remaining places.
  bool ok = true;
  for (const servoimage::PatchPlace& place : servoimage::PatchPlaces(kind)) {
    const int byte = servoimage::PlaceByte(place, job.moduleId0, job.moduleId1);
    ok = ok && std::fseek(file, static_cast<long>(place.offset), SEEK_SET) == 0 && std::fputc(byte, file) != EOF;
  }
  // The file is closed even after a failed write, and a failing close also fails the patch.
  ok = std::fclose(file) == 0 && ok;
  return ok ? true : fail();
}

bool PrepareKind(const ServoImageJob& job, servoimage::ImageKind kind) {
  const std::vector<std::string> names = LibImages(job.programFolder, kind);
  // A kind with no image fails here without any message, which alone makes
  // PrepareServoManagerImages return false.
  if (names.empty()) return false;
  for (const std::string& name : names) {
    // A copy that could not be made (or replaced) is never patched: its kind's message.
    if (!CopyLibImageToTemp(job, name)) {
      if (job.showMessage) job.showMessage(kind == servoimage::ImageKind::Ui ? kUnknownError : kStopImageFailed);
      return false;
    }
    // Built the same way as CopyLibImageToTemp's target, so the patch opens exactly the file just
    // copied.
    const std::string copy = plat::WithTrailingSlash(job.tempFolder) + name;
    if (!(kind == servoimage::ImageKind::Ui ? PatchServoUiImage(job, copy) : PatchServoStopImage(job, copy)))
      return false;
  }
  return true;
}

}  // namespace

bool ServoTempFolder::Create(const std::string& parent) {
  const std::string base = plat::WithTrailingSlash(parent);
  // The sweep runs first, so marked folders left behind by earlier editors are gone before the new
  // one is made; folder_ is replaced only when the new folder is ready.
  plat::SweepAbandonedFolders(base);
  plat::MarkedFolder folder(base, "~KNM");  // mode 0700
  if (!folder.Ready()) return false;
  folder_ = std::move(folder);
  return true;
}

bool CopyLibImageToTemp(const ServoImageJob& job, const std::string& fileName) {
  const auto source = plat::FindFixedName(job.programFolder, "Lib/" + fileName);
  // overwrite_existing lets a later run replace an earlier copy of the same name.
  if (!source || job.tempFolder.empty()) return false;
  std::error_code ec;
  const fs::path target = fs::path(plat::WithTrailingSlash(job.tempFolder) + fileName);
  return fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool PatchServoUiImage(const ServoImageJob& job, const std::string& copyPath) {
  return Patch(job, copyPath, servoimage::ImageKind::Ui);
}

bool PatchServoStopImage(const ServoImageJob& job, const std::string& copyPath) {
  return Patch(job, copyPath, servoimage::ImageKind::Stop);
}

// Examples: kit ids 3 and 3 give {3, 0}, kit ids 0 and 0 give {0, 1}, and distinct ids such as 2
// and 5 pass through unchanged.
std::pair<std::uint8_t, std::uint8_t> ServoImageIds(std::uint8_t kitId0, std::uint8_t kitId1) {
  if (kitId1 != kitId0) return {kitId0, kitId1};
  return {kitId0, static_cast<std::uint8_t>(kitId0 == 0 ? 1 : 0)};
}

bool PrepareServoManagerImages(const ServoImageJob& job) {
  return PrepareKind(job, servoimage::ImageKind::Ui) && PrepareKind(job, servoimage::ImageKind::Stop);
}

}  // namespace motion
