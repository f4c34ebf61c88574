// Writing object modules record by record (the stand-in C compiler and the
// tests' fixture objects).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "toolshared/objectmodule.h"
#include "toolshared/record.h"

namespace toolshared {

struct SegmentDefinition {
  std::uint8_t attributes = 0;  // SegmentAttributes(align, combine)
  std::uint16_t address = 0;    // written only for alignment code 0
  std::uint16_t length = 0;
  std::uint16_t nameIndex = 0;
  std::uint16_t classIndex = 0;
};

struct PublicEntry {
  std::string name;
  std::uint16_t offset = 0;
  std::uint8_t type = 0;
};

struct ExternalEntry {
  std::string name;
  std::uint8_t type = 0;
};

struct Callee {
  std::uint8_t kind = 0;  // 0: a section of the module, 1: an external
  std::uint16_t index = 0;
};

class ObjectModuleWriter {
 public:
  // Any record, framed with its length and checksum; a record that cannot
  // stand in an object module (a name past its length byte, a length past
  // kMaxObjectRecordLength) leaves the module unwritable.
  ObjectModuleWriter& Record(std::uint8_t type, const RecordBody& body);
  // A record whose checksum byte is off by `delta` (for readers' error paths).
  ObjectModuleWriter& RecordWithBadSum(std::uint8_t type, const RecordBody& body, std::uint8_t delta = 1);
  ObjectModuleWriter& Raw(const std::vector<std::uint8_t>& bytes);

  ObjectModuleWriter& Theadr(std::string_view moduleName);
  ObjectModuleWriter& McuInfo(const McuInformation& info, bool longRomRange = false);
  ObjectModuleWriter& Coment(std::uint8_t commentClass, std::string_view text);
  ObjectModuleWriter& LNames(const std::vector<std::string>& names);
  ObjectModuleWriter& SegDef(const SegmentDefinition& segment);
  ObjectModuleWriter& GrpDef(bool rom, std::uint8_t bank, const std::vector<std::uint16_t>& sections);
  ObjectModuleWriter& PubDef(std::uint16_t section, const std::vector<PublicEntry>& publics);
  ObjectModuleWriter& ExtDef(const std::vector<ExternalEntry>& externals);
  ObjectModuleWriter& CallRel(std::uint16_t caller, const std::vector<Callee>& callees);
  ObjectModuleWriter& TypDef(const TypeDefinition& type);
  ObjectModuleWriter& LinNum(std::uint16_t sourceFile, std::uint16_t section, std::uint8_t kept,
                             const std::vector<std::pair<std::uint16_t, std::uint16_t>>& linesAndOffsets);
  ObjectModuleWriter& LinNum(const LineNumbers& lines);
  ObjectModuleWriter& LeData(std::uint16_t section, std::uint16_t offset, const std::vector<std::uint8_t>& data);
  ObjectModuleWriter& LeData(const DataRecord& data);
  ObjectModuleWriter& SrcFile(const std::vector<std::string>& names);
  ObjectModuleWriter& DbgSym(const DebugSymbols& symbols);
  ObjectModuleWriter& BlkDef(const BlockDefinition& block);
  ObjectModuleWriter& FixMth(const FixupTemplate& fixupTemplate);
  ObjectModuleWriter& FixUpp(const std::vector<Fixup>& fixups);
  ObjectModuleWriter& ModEnd();

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // False once a record could not be framed; such a module is never saved.
  bool Whole() const { return fault_.empty(); }
  // Why the first record that could not be framed was refused, naming it; empty while the module is whole.
  const std::string& Fault() const { return fault_; }
  // Writes the module to `path` (replacing it). False when the module is not
  // whole (Fault says why) or the file cannot be written whole.
  [[nodiscard]] bool Save(const std::string& path) const;

 private:
  ObjectModuleWriter& Refuse(std::string fault);

  std::vector<std::uint8_t> bytes_;
  std::string fault_;
};

}  // namespace toolshared
