/*
 * Reads the fields of object-module records one at a time. Each record is taken in three steps:
 * Begin starts it, field reads take its body, and Finish skips what is left and checks its byte
 * sum. Every read first checks that the field fits in front of the checksum byte. A failed read
 * sets illegal_, which stays set and makes every later read and Finish fail until the next Begin.
 */
#include "object_reader.h"

#include "toolshared/objectmodule.h"
#include "toolshared/recordindex.h"

namespace tether {

// Any other type makes pass 1 report the record as illegal.
bool IsObjectRecordType(std::uint8_t type) {
  switch (type) {
    case toolshared::kSrcFileRecord: case toolshared::kDbgSymRecord: case toolshared::kTypDefRecord:
    case toolshared::kTheadrRecord: case toolshared::kMcuInfoRecord: case toolshared::kMcuInfoLongRecord:
    case toolshared::kFixMthRecord: case toolshared::kComentRecord: case toolshared::kModEndRecord:
    case toolshared::kExtDefRecord: case toolshared::kPubDefRecord: case toolshared::kLinNumRecord:
    case toolshared::kLNamesRecord: case toolshared::kSegDefRecord: case toolshared::kGrpDefRecord:
    case toolshared::kFixuppRecord: case toolshared::kCallRelRecord: case toolshared::kLeDataRecord:
    case toolshared::kUnnamedA2Record: case toolshared::kBlkDefRecord:
      return true;
    default:
      return false;
  }
}


// kEnd only when no record began and the stream reports no error; any stream error is kIllegal.
ObjectRecordReader::Next ObjectRecordReader::Begin() {
  illegal_ = false;
  std::uint16_t length = 0;
  if (!stream_.BeginRecord(type_, length)) {
    return stream_.Error() == toolshared::RecordReadError::kNone ? Next::kEnd : Next::kIllegal;
  }
  // A length of 0 leaves no room even for the checksum.
  return length == 0 ? Next::kIllegal : Next::kRecord;
}

bool ObjectRecordReader::Room(std::size_t bytes) {
  // The strict '>' keeps the last byte, the checksum, out of every field. Once illegal_ is set, no
  // further read is allowed.
  if (!illegal_ && stream_.Remaining() > bytes) return true;  // the checksum byte stays
  illegal_ = true;
  return false;
}

bool ObjectRecordReader::Taken() {
  // A read that fit can still fail in the stream; the stream's error state decides the result.
  illegal_ = stream_.Error() != toolshared::RecordReadError::kNone;
  return !illegal_;
}

bool ObjectRecordReader::Byte(std::uint8_t& value) {
  if (!Room(1)) return false;
  value = stream_.GetRecordByte();
  return Taken();
}

bool ObjectRecordReader::Word(std::uint16_t& value) {
  if (!Room(2)) return false;
  value = stream_.GetRecordWord();
  return Taken();
}

bool ObjectRecordReader::Dword(std::uint32_t& value) {
  if (!Room(4)) return false;
  value = stream_.GetRecordLong();
  return Taken();
}

// The first byte decides whether a second index byte follows. A decoded 0 marks the record
// illegal.
bool ObjectRecordReader::Index(std::uint16_t& value) {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  if (!Byte(first)) return false;
  if (toolshared::IsLongRecordIndex(first) && !Byte(second)) return false;
  value = toolshared::DecodeRecordIndex(first, second);
  if (value == 0) illegal_ = true;
  return !illegal_;
}

bool ObjectRecordReader::Name(std::string& name) {
  std::uint8_t length = 0;
  // The whole name must fit before the checksum, checked once by length. A length of 0 gives an
  // empty name.
  if (!Byte(length) || !Room(length)) return false;
  name.clear();
  for (std::uint8_t i = 0; i < length; ++i) name += static_cast<char>(stream_.GetRecordByte());
  return Taken();
}

// An illegal record skips the checksum read. A failed check is kBadSum only for a sum error; every
// other stream error is kIllegal.
ObjectRecordReader::End ObjectRecordReader::Finish() {
  if (illegal_) return End::kIllegal;
  stream_.SkipRecordBody();
  if (stream_.CheckRecordSum()) return End::kSound;
  return stream_.Error() == toolshared::RecordReadError::kBadSum ? End::kBadSum : End::kIllegal;
}

}  // namespace tether
