// Ferry32's texts: the error lines "Error(D%04d) : %s" (number 1001 + k for
// text k) and the progress and socket lines.
#pragma once
#include <string>
#include <string_view>

namespace ferry {

// The outcome of loading one file: kLoaded, or the k of its error line.
enum LoadCode : int {
  kLoaded = -1,
  kBinaryRecordNotFound = 0,
  kOpenError = 1,         // with the file name
  kCloseError = 2,        // with the file name
  kFirstRecordUnreadable = 3,
  kInvalidFileType = 4,
  kStandAloneFailure = 5,
  kInvalidSocket = 6,
  kNotCompatible = 7,
  kUnknownFileType = 9,
  kNotConnected = 10,
  kCoreOptionMissing = 11,
  kIoOptionMissing = 12,
  kResourceOptionUnwritten = 13,
  kNoFileMark = 14,
  kNoVersion = 15,
  kNoStartAddress = 16,
  kNoRomSize = 17,
  kNoBodyName = 18,
  kNoMemory = 19,
  kNoBinaryData = 20,
  kImageDownloadFailure = 21,
};

// "Error(D1001) : ..." for text k; texts 1 and 2 take the file name.
std::string ErrorLine(int k, std::string_view file = {});

}  // namespace ferry
