// The object library file: a library header, the modules' records one after
// another, then the module names with their sizes and the public-name
// dictionary. Parsing and encoding only; no file is touched here.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace objlib {

enum LibraryRecordType : std::uint8_t {
  kLibHedRecord = 0xA4,
  kLibNamWordRecord = 0xA6,  // offsets and ROM sizes as words (read only)
  kLibNamRecord = 0xA7,
  kLibDicRecord = 0xAA,
};

inline constexpr std::string_view kLibraryTitle = "Varnek Cross Library Utility V5.0";

struct ModuleEntry {
  std::string name;         // the object's file name, extension included
  std::uint32_t offset = 0; // file offset of the module's THEADR
  std::uint32_t minRom = 0; // words
  std::uint32_t maxRom = 0;
  std::uint16_t minRam = 0; // bytes
  std::uint16_t maxRam = 0;
  std::vector<std::string> publics;
};

struct LibraryDirectory {
  std::string storedPath;  // the library's path when it was created
  std::uint16_t moduleCount = 0;
  std::uint32_t namesOffset = 0;
  std::uint32_t dictionaryOffset = 0;
  std::vector<ModuleEntry> modules;
};

// One framed record inside a byte buffer.
struct RecordView {
  std::uint8_t type = 0;
  std::span<const std::uint8_t> body;  // without the checksum byte
  std::size_t offset = 0;              // where the record starts
  std::size_t size = 0;                // the whole record
  bool sumOk = false;
};

enum class RecordScan { kRecord, kEnd, kTruncated };
// Reads the record at `offset`: kEnd exactly at the end of the data,
// kTruncated when the record runs past it.
RecordScan ScanRecord(std::span<const std::uint8_t> data, std::size_t offset, RecordView& record);

// Why the record at `offset` is longer than an object added to a library may
// hold, naming it and where it starts; empty when it is not, or when its
// length is not there.
std::string ObjectRecordLengthFaultAt(std::span<const std::uint8_t> data, std::size_t offset);

enum class DirectoryError {
  kNone,
  kNoHeader,      // the first record is not a library header
  kBadNames,      // no module-name record at the header's offset
  kBadDictionary, // no dictionary record after the module names
  kEntryInEmpty,  // a module entry while the header counts none
  kBadSum,        // a directory record's byte sum is not zero
  kTruncated,     // a record runs past the end of the file
  kNamesOffset,   // the header's module-name offset lies past the file
};

struct DirectoryParse {
  DirectoryError error = DirectoryError::kNone;
  std::uint8_t recordType = 0;  // the record that failed its checksum or ran past the end
};

// Reads the header, the module names and the dictionary of a whole library file.
DirectoryParse ParseDirectory(std::span<const std::uint8_t> file, LibraryDirectory& dir);

// The three directory records as the library stores them; nullopt when the
// directory does not fit its record (a name past its length byte, or more
// modules or publics than a record holds). The stored path alone is cut to
// what its length byte can say: it is only a note of where the library began.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeHeader(const LibraryDirectory& dir);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeNames(const LibraryDirectory& dir);  // A7H, always
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeDictionary(const LibraryDirectory& dir);
// Why the directory records cannot hold `dir` (a name past its length byte,
// or module names or public names past one record), in words for a message;
// empty exactly when every Encode above succeeds.
std::string DirectoryFault(const LibraryDirectory& dir);

// Module names compare without regard to case, as the file names they come from.
const ModuleEntry* FindModule(const LibraryDirectory& dir, std::string_view name);

enum class CopyError { kNone, kBadSum, kTruncated, kNoModEnd };

struct ModuleCopy {
  CopyError error = CopyError::kNone;
  std::uint8_t recordType = 0;      // the record that failed
  std::vector<std::uint8_t> bytes;  // the records, framed anew
};

// The records of the module that starts at `offset`, up to and including its
// MODEND, each framed anew after its own checksum was checked. A record of any
// length the field can say is copied: the limit holds for what an add takes in.
ModuleCopy CopyModule(std::span<const std::uint8_t> file, std::size_t offset);

}  // namespace objlib
