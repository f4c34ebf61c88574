/*
 * Frames, parses and encodes the records of a library. ScanRecord reads one record as a type byte,
 * a little-endian length and a body ending in a checksum byte. ParseDirectory walks the header,
 * then the names record at the header's offset, then the dictionary that follows it, decoding
 * fields through BodyCursor. The Encode functions build the same three records through the shared
 * RecordBody and framer, and DirectoryFault words why they could not. CopyModule re-frames one
 * module's records up to MODEND.
 */
#include "objlib/library_format.h"

#include <cstdio>

#include "platform/text.h"
#include "toolshared/objectmodule.h"
#include "toolshared/objectwriter.h"
#include "toolshared/record.h"

namespace objlib {
namespace {

// Field reader over one record body; any read past its end marks it short.
class BodyCursor {
 public:
  explicit BodyCursor(std::span<const std::uint8_t> body) : body_(body) {}
  bool AtEnd() const { return pos_ >= body_.size(); }
  bool Short() const { return short_; }
  std::uint8_t Byte() {
    if (pos_ >= body_.size()) {
      short_ = true;
      return 0;
    }
    return body_[pos_++];
  }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::uint32_t Dword() { return Word() | (static_cast<std::uint32_t>(Word()) << 16); }
  // A length byte is followed by that many characters. A length that runs past the body marks the
  // cursor short and jumps to the end, so AtEnd stops any loop. A zero length yields the empty
  // string that callers treat as a terminator.
  std::string Name() {
    const std::size_t n = Byte();
    if (pos_ + n > body_.size()) {
      short_ = true;
      pos_ = body_.size();
      return {};
    }
    std::string s(reinterpret_cast<const char*>(body_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> body_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

// Returns nullopt when AppendToolRecord refuses the body.
std::optional<std::vector<std::uint8_t>> Framed(std::uint8_t type, const toolshared::RecordBody& body) {
  std::vector<std::uint8_t> out;
  if (!toolshared::AppendToolRecord(out, type, body)) return std::nullopt;
  return out;
}

// The most a single length byte can say.
constexpr std::size_t kLongestName = 255;

}  // namespace

RecordScan ScanRecord(std::span<const std::uint8_t> data, std::size_t offset, RecordView& record) {
  // An offset exactly at the end is a clean end of data; an offset past it counts as truncated.
  if (offset >= data.size()) return offset == data.size() ? RecordScan::kEnd : RecordScan::kTruncated;
  record.type = data[offset];  // known even when the rest is cut off
  // With fewer than three bytes there is no room for the type and the length.
  if (data.size() - offset < 3) return RecordScan::kTruncated;
  const std::size_t length = data[offset + 1] | (data[offset + 2] << 8);
  // The length counts the body plus the checksum byte, so a length of zero is treated as
  // truncated. For example, length 5 at offset 10 gives an 8-byte record at 10..17, with the body
  // at 13..16 and the checksum at 17.
  if (length == 0 || data.size() - offset - 3 < length) return RecordScan::kTruncated;
  record.type = data[offset];
  record.offset = offset;
  record.size = length + 3;
  record.body = data.subspan(offset + 3, length - 1);
  std::uint8_t sum = 0;
  // Every byte of the record, including type, length and checksum, must sum to zero modulo 256.
  for (std::size_t i = 0; i < record.size; ++i) sum = static_cast<std::uint8_t>(sum + data[offset + i]);
  record.sumOk = sum == 0;
  return RecordScan::kRecord;
}

std::string ObjectRecordLengthFaultAt(std::span<const std::uint8_t> data, std::size_t offset) {
  // Only the type byte and the two length bytes are needed. With fewer, the length is unknown and
  // the result is empty.
  if (offset > data.size() || data.size() - offset < 3) return {};
  const std::string fault =
      toolshared::ObjectRecordLengthFault(data[offset], std::size_t(data[offset + 1] | (data[offset + 2] << 8)));
  // A fault gets its place appended, such as " (at byte 120)".
  return fault.empty() ? fault : fault + " (at byte " + std::to_string(offset) + ")";
}

DirectoryParse ParseDirectory(std::span<const std::uint8_t> file, LibraryDirectory& dir) {
  // dir is reset so nothing from an earlier parse survives. After a failure it keeps whatever was
  // read before the fault, and the manager uses that for the names offset.
  dir = {};
  RecordView record;
  auto fail = [](DirectoryError e, std::uint8_t type = 0) { return DirectoryParse{e, type}; };

  RecordScan scan = ScanRecord(file, 0, record);
  // The type is tested before truncation because ScanRecord sets it even for a record that is cut
  // off. A missing first record, or one of another type, is no library at all.
  if (scan == RecordScan::kEnd || record.type != kLibHedRecord) return fail(DirectoryError::kNoHeader);
  if (scan == RecordScan::kTruncated) return fail(DirectoryError::kTruncated, kLibHedRecord);
  if (!record.sumOk) return fail(DirectoryError::kBadSum, record.type);
  BodyCursor header(record.body);
  dir.storedPath = header.Name();
  dir.moduleCount = header.Word();
  dir.namesOffset = header.Dword();
  dir.dictionaryOffset = header.Dword();
  header.Name();  // the title is not kept
  // A single Short check covers all five fields, and a header cut short is reported as no header.
  if (header.Short()) return fail(DirectoryError::kNoHeader);

  // An offset exactly at the end passes this test. ScanRecord then returns kEnd, which becomes
  // kBadNames.
  if (dir.namesOffset > file.size()) return fail(DirectoryError::kNamesOffset);
  scan = ScanRecord(file, dir.namesOffset, record);
  if (scan == RecordScan::kEnd || (record.type != kLibNamRecord && record.type != kLibNamWordRecord))
    return fail(DirectoryError::kBadNames);
  if (scan == RecordScan::kTruncated) return fail(DirectoryError::kTruncated, kLibNamRecord);
  if (!record.sumOk) return fail(DirectoryError::kBadSum, record.type);
  // The word form (A6H) holds offsets and ROM sizes in 16 bits. EncodeNames always writes the
  // 32-bit form.
  const bool words = record.type == kLibNamWordRecord;
  BodyCursor names(record.body);
  while (!names.AtEnd()) {
    ModuleEntry entry;
    entry.name = names.Name();
    // An empty name ends the entries. An empty directory is stored as that single zero byte.
    if (entry.name.empty()) break;
    // Entries are rejected only under a count of zero. A nonzero count is never compared with the
    // number of entries found.
    if (dir.moduleCount == 0) return fail(DirectoryError::kEntryInEmpty);
    entry.offset = words ? names.Word() : names.Dword();
    entry.minRom = words ? names.Word() : names.Dword();
    entry.maxRom = words ? names.Word() : names.Dword();
    entry.minRam = names.Word();
    entry.maxRam = names.Word();
    if (names.Short()) return fail(DirectoryError::kBadNames);
    dir.modules.push_back(std::move(entry));
  }

  // The dictionary must follow the names record directly. The header's dictionary offset is read
  // but not used to find it.
  scan = ScanRecord(file, record.offset + record.size, record);
  if (scan == RecordScan::kEnd || record.type != kLibDicRecord) return fail(DirectoryError::kBadDictionary);
  if (scan == RecordScan::kTruncated) return fail(DirectoryError::kTruncated, kLibDicRecord);
  if (!record.sumOk) return fail(DirectoryError::kBadSum, record.type);
  BodyCursor dictionary(record.body);
  std::size_t module = 0;
  // Each empty name closes the current module's public list. For example, bytes 3 'F' 'O' 'O' 0 0
  // give the first module FOO and the second none. Anything after the last module's list is
  // ignored.
  while (!dictionary.AtEnd() && module < dir.modules.size()) {
    std::string name = dictionary.Name();
    if (dictionary.Short()) return fail(DirectoryError::kBadDictionary);
    if (name.empty()) ++module;
    else dir.modules[module].publics.push_back(std::move(name));
  }
  return {};
}

std::optional<std::vector<std::uint8_t>> EncodeHeader(const LibraryDirectory& dir) {
  toolshared::RecordBody body;
  // Only the stored path is cut to 255 characters. The offsets are fixed-width, so the header
  // keeps its size whatever they hold.
  body.Name(std::string_view(dir.storedPath).substr(0, kLongestName)).Word(dir.moduleCount).Dword(dir.namesOffset).Dword(dir.dictionaryOffset);
  body.Name(kLibraryTitle);
  return Framed(kLibHedRecord, body);
}

namespace {

toolshared::RecordBody NamesBody(const LibraryDirectory& dir) {
  toolshared::RecordBody body;
  // Even with no modules there is one zero byte, the empty name the parser stops at.
  if (dir.modules.empty()) body.Byte(0);
  for (const ModuleEntry& m : dir.modules)
    body.Name(m.name).Dword(m.offset).Dword(m.minRom).Dword(m.maxRom).Word(m.minRam).Word(m.maxRam);
  return body;
}

toolshared::RecordBody DictionaryBody(const LibraryDirectory& dir) {
  toolshared::RecordBody body;
  // Each module's list ends in a zero byte. For example, publics {X} and {} encode as 1 'X' 0 0.
  if (dir.modules.empty()) body.Byte(0);
  for (const ModuleEntry& m : dir.modules) {
    for (const std::string& name : m.publics) body.Name(name);
    body.Byte(0);
  }
  return body;
}

// Why a name cannot stand in the directory; empty when it can.
std::string NameFault(const char* what, const std::string& name) {
  if (name.size() <= kLongestName) return {};
  char text[160];
  // Only the first 32 characters of the long name appear in the message.
  std::snprintf(text, sizeof text, "%s %.32s... is %zu characters long, and the directory holds names of at most %zu",
                what, name.c_str(), name.size(), kLongestName);
  return text;
}

// Why `body` cannot be one directory record; empty when it can.
std::string FullFault(const char* what, std::size_t modules, const toolshared::RecordBody& body) {
  if (body.Data().size() <= toolshared::kMaxRecordBody) return {};
  char text[200];
  std::snprintf(text, sizeof text,
                "the library's directory is full: the %s of its %zu modules take %zu bytes, and one directory record "
                "holds at most %zu",
                what, modules, body.Data().size(), toolshared::kMaxRecordBody);
  return text;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeNames(const LibraryDirectory& dir) {
  return Framed(kLibNamRecord, NamesBody(dir));
}

std::optional<std::vector<std::uint8_t>> EncodeDictionary(const LibraryDirectory& dir) {
  return Framed(kLibDicRecord, DictionaryBody(dir));
}

std::string DirectoryFault(const LibraryDirectory& dir) {
  // Names are checked before record sizes, and only the first fault found is returned.
  for (const ModuleEntry& m : dir.modules) {
    if (std::string fault = NameFault("module name", m.name); !fault.empty()) return fault;
    for (const std::string& name : m.publics)
      if (std::string fault = NameFault("public name", name); !fault.empty()) return fault;
  }
  if (std::string fault = FullFault("names", dir.modules.size(), NamesBody(dir)); !fault.empty()) return fault;
  return FullFault("public names", dir.modules.size(), DictionaryBody(dir));
}

const ModuleEntry* FindModule(const LibraryDirectory& dir, std::string_view name) {
  for (const ModuleEntry& m : dir.modules)
    if (plat::EqualsNoCase(m.name, name)) return &m;
  return nullptr;
}

ModuleCopy CopyModule(std::span<const std::uint8_t> file, std::size_t offset) {
  ModuleCopy copy;
  RecordView record;
  for (std::size_t at = offset;;) {
    const RecordScan scan = ScanRecord(file, at, record);
    if (scan != RecordScan::kRecord) {
      // Reaching the end of the data exactly at a record boundary means the module has no MODEND.
      copy.error = scan == RecordScan::kEnd ? CopyError::kNoModEnd : CopyError::kTruncated;
      break;
    }
    copy.recordType = record.type;
    if (!record.sumOk) {
      copy.error = CopyError::kBadSum;
      break;
    }
    // A record read back is never longer than one that can be framed.
    if (!toolshared::AppendToolRecord(copy.bytes, record.type, record.body)) {
      copy.error = CopyError::kTruncated;
      break;
    }
    if (record.type == toolshared::kModEndRecord) break;
    at += record.size;
  }
  // On any error no partial bytes are returned, only the error and the type of the last record
  // read.
  if (copy.error != CopyError::kNone) copy.bytes.clear();
  return copy;
}

}  // namespace objlib
