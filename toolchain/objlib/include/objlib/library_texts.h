// The library manager's message texts, as its message boxes show them.
#pragma once
#include <string>
#include <string_view>

namespace objlib::text {

// Every text starts with its code, in parentheses for some and square brackets for others, and is
// shown as it stands. They are shown alone or passed through WithPath and WithPathBecause below.
inline constexpr const char* kNoName = "Error(U0001) : No library file name";
inline constexpr const char* kCannotOpen = "Error(U0005) : Unable to open the library file";
inline constexpr const char* kCannotCreate = "Error(U0006) : Unable to create a library file";
inline constexpr const char* kCannotCreateTemp = "Error(U0007) : Unable to create TMP library file";
inline constexpr const char* kIncorrect = "Error(U0008) : Incorrect library file";
inline constexpr const char* kCannotOpenObject = "Error(U0011) : Unable to open the object file";
inline constexpr const char* kDeleteFails = "Error(U0012) : Delete operation fails";
inline constexpr const char* kSameName = "Error(U0014) : A module with the same name exists in library already";
inline constexpr const char* kNoModule = "Error(U0015) : The module doesn't exist in library";
inline constexpr const char* kNoMemory = "Error(U0016) : No enough memory";
inline constexpr const char* kBadObject = "Error(U0017) : Bad object file";
inline constexpr const char* kCannotClose = "Error(U0020) : Unable to close a file";
inline constexpr const char* kBadSum = "Error(U0021) : Checksum is incorrect";
inline constexpr const char* kCannotWrite = "Error(U0022) : Unable to out record to the library file";
inline constexpr const char* kCannotAccess = "Error(U0024) : Unable to access file";
inline constexpr const char* kCannotTruncate = "Error[U0025] : Unable to truncate a temporary file";
inline constexpr const char* kPublicInLibrary = "Error[U0026] : Public Name (%s) is in a library module (%s)";
inline constexpr const char* kCannotCreateObject = "Error[U0027] : Unable to create a new object file";
// Used as a printf format: the manager fills %x with the header's module-name offset as an
// unsigned value.
inline constexpr const char* kSeekFails = "Error[U0028] : lseek() fails, offset =%x";
inline constexpr const char* kCannotWriteHeader = "Error[U0029] : Unable to create lib header";
inline constexpr const char* kCannotSetUp = "Error[U0030] : Unable to set up lib tables";
inline constexpr const char* kLastData = "Error[U0031] : Unable to write the last data";
inline constexpr const char* kCannotCopy = "Error[U0032] : Unable to make a copy of library file";

// A message about one file: the text, then the file's path in parentheses.
inline std::string WithPath(std::string_view message, const std::string& path, const char* tail = "") {
  // The path goes in parentheses and the tail goes after them. For example, WithPath(kCannotOpen,
  // "a.lib", "\n") gives "Error(U0005) : Unable to open the library file (a.lib)" followed by a
  // newline.
  return std::string(message) + " (" + path + ")" + tail;
}

// A refusal about one file with its reason: the text, then the file's path
// and why in parentheses.
inline std::string WithPathBecause(std::string_view message, const std::string& path, const std::string& why) {
  // The reason joins the path inside the parentheses after a colon. Path "a.lib" with why "full"
  // ends in " (a.lib: full)".
  return WithPath(message, path + ": " + why);
}

}  // namespace objlib::text
