// Reading the fields of object-module records. Every read stays inside the
// record's own length; a read that would leave it, or an index of 0, marks
// the record as illegal.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include "toolshared/recordreader.h"

namespace tether {

// True for the record types an object module may hold.
bool IsObjectRecordType(std::uint8_t type);

class ObjectRecordReader {
 public:
  explicit ObjectRecordReader(std::FILE* file) : stream_(file) {}

  enum class Next { kRecord, kEnd, kIllegal };
  // Starts the next record. kEnd when the file ends between records.
  Next Begin();
  std::uint8_t Type() const { return type_; }

  bool Byte(std::uint8_t& value);
  bool Word(std::uint16_t& value);
  bool Dword(std::uint32_t& value);
  bool Index(std::uint16_t& value);  // 0 is illegal
  bool Name(std::string& name);
  // True while body bytes are left before the checksum.
  bool MoreBody() const { return stream_.Remaining() > 1; }

  enum class End { kSound, kBadSum, kIllegal };
  // Skips what is left of the body and checks the record's byte sum.
  End Finish();

 private:
  bool Room(std::size_t bytes);
  bool Taken();  // false once the stream met an error

  toolshared::RecordStreamReader stream_;
  std::uint8_t type_ = 0;
  bool illegal_ = false;
};

}  // namespace tether
