// Mintor32's string table (by number) and its error lines "Error(C%04d) : %s".
#pragma once
#include <string>
#include <string_view>

namespace mintor {

enum MessageNumber : int {
  kNoMemory = 1,          // "Memory allocation error"
  kCannotCreate = 2,      // "Unable to create '%s'"
  kOpenError = 3,         // "'%s' open error"
  kCloseError = 4,        // "'%s' close error"
  kCannotWrite = 6,       // "Unable to write '%s'"
  kCannotReadField = 7,   // "Unable to read '%s' in '%s'"
  kInvalidRecord = 8,     // "Invalid record in '%s'"
  kMcuMismatch = 10,      // "MCU mismatch: '%s'(%s), '%s'(%s)"
  kSizeMismatch = 11,     // "Program size mismatch: '%s'(%d), '%s'(%d)"
  kNoOtpSupport = 12,     // "No OTP support for '%s'(%08X)"
  kLoadLibrary = 13,      // "Load library '%s' failed"
  kNoTransformation = 14, // "Unable to access transformation function '%s'"
  kChecksumError = 15,    // "'%s' checksum error"
  kVoiceLength = 16,      // "The length of a voice file '%s' is invalid."
  kZeroBinary = 17,       // "The size of binary data is zero."
  kGenerating = 19,       // "Generating '%s'..."
  kFieldFileMark = 20,
  kFieldVersion = 21,
  kFieldStartAddress = 22,
  kFieldRomSize = 23,
  kFieldMcuName = 24,
  kFieldBinaryCode = 25,
  kInvalidCfg = 26,       // "Invalid CFG file"
  kBadCommandLine = 27,   // "Invalid command line '%s': ..."
  kBadArgument = 28,      // "Missing or invalid %s in '%s'" (key, argument file)
  kMemoryLength = 99,     // fixed text, not from the table
};

// The text of a string number; empty for numbers the table does not hold.
std::string_view MessageText(int number);

// Fills the "%s", "%d" and "%08X" of a table text in order.
std::string FormatText(std::string_view format, std::initializer_list<std::string> args);

// "Error(C%04d) : " and the filled text of `number` (C0099 has its own fixed line).
std::string ErrorLine(int number, std::initializer_list<std::string> args = {});

// ErrorLine(number, {path}) of a file the platform's writer could not make,
// followed by the writer's reason (another user's link, a name too long, a full disk).
std::string WriteErrorLine(int number, const std::string& path);

// Texts of "%d" and "%08X" arguments.
std::string Decimal(long long value);
std::string Hex8(unsigned long value);

}  // namespace mintor
