// The task file: its header, then the program image, downloaded as words with
// progress lines to the parent.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "downloads.h"
#include "loader_messages.h"
#include "platform/binio.h"
#include "toolshared/report.h"
#include "toolshared/taskfile.h"

namespace ferry {
namespace {

constexpr std::size_t kImagePiece = 16384;

// The callback is a plain function: what it reports on lives here for the one download.
struct ProgressTarget {
  std::string file;
  int wordCount = 0;
};
ProgressTarget gProgress;

int OnProgress(std::uint16_t /*cookie*/, int lane, int index, int /*value*/) {
  toolshared::ReportToolText(ProgressLine(gProgress.file, gProgress.wordCount, lane, index));
  return 1;
}

bool ReadExactly(std::FILE* file, void* to, std::size_t size) { return std::fread(to, 1, size, file) == size; }

std::uint64_t BytesLeft(std::FILE* file) {
  struct stat st {};
  const long at = std::ftell(file);
  if (::fstat(fileno(file), &st) != 0 || at < 0 || st.st_size < at) return 0;
  return static_cast<std::uint64_t>(st.st_size - at);
}

// Header and image; kLoaded with the image in `image`.
int ReadTask(std::FILE* file, std::vector<std::uint8_t>& image) {
  char mark[2];
  if (!ReadExactly(file, mark, 2) || mark[0] != 'T' || mark[1] != 'K') return kNoFileMark;
  char version[toolshared::kTaskVersionSize];
  if (!ReadExactly(file, version, sizeof version)) return kNoVersion;
  std::uint32_t imageOffset = 0, imageSize = 0;
  if (!plat::ReadU32(file, imageOffset)) return kNoStartAddress;
  if (!plat::ReadU32(file, imageSize)) return kNoRomSize;
  char chip[toolshared::kTaskChipNameSize];
  if (!ReadExactly(file, chip, sizeof chip)) return kNoBodyName;
  // The size is believed only as far as the file holds bytes for it.
  if (imageSize > BytesLeft(file)) return kNoBinaryData;
  try {
    image.assign(imageSize, 0);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  for (std::size_t done = 0; done < imageSize; done += kImagePiece) {
    const std::size_t piece = std::min<std::size_t>(kImagePiece, imageSize - done);
    if (!ReadExactly(file, image.data() + done, piece)) return kNoBinaryData;
  }
  return kLoaded;
}

}  // namespace

std::string ProgressLine(const std::string& file, int wordCount, int lane, int index) {
  if (lane == 1 && index == wordCount - 1) return "Download " + file + " ...";
  long long percent = wordCount > 0 ? (static_cast<long long>(index) + 1) * 100 / wordCount : 100;
  percent = std::clamp(percent, 0LL, 100LL);
  return "Download " + file + " " + std::to_string(percent) + "% ...\r";
}

int DownloadTaskFile(spindle::Machine& machine, const std::string& path, std::uint16_t cookie) {
  gProgress = {path, 0};
  machine.RegisterFrWrite(cookie, &OnProgress);
  int result = kOpenError;
  if (std::FILE* file = plat::OpenFileToRead(path, toolshared::kMostTaskFileBytes)) {
    std::vector<std::uint8_t> image;
    result = ReadTask(file, image);
    if (result == kLoaded) {
      gProgress.wordCount = static_cast<int>(image.size() / 2);
      // An image without a whole word would download nothing at all.
      if (gProgress.wordCount == 0 || machine.DOWN_LOAD(gProgress.wordCount, image.data()) == 0)
        result = kImageDownloadFailure;
    }
    if (std::fclose(file) != 0 && result == kLoaded) result = kCloseError;
  }
  machine.UnregisterFrWrite();
  return result;
}

}  // namespace ferry
