/*
 * Decodes the bodies of object records into the shared toolshared structures, one function per
 * record kind. Each reads its fixed header fields in order, then repeats one entry layout while
 * the reader reports more body, appending to the caller's container without clearing it. The &&
 * chains read fields left to right and stop at the first field the reader refuses. The function
 * then returns false and leaves any entries already appended in place.
 */
#include "later_records.h"

namespace tether {

bool ReadSourceFiles(ObjectRecordReader& in, std::vector<std::string>& names) {
  // An empty body gives no names and still returns true.
  while (in.MoreBody()) {
    std::string name;
    if (!in.Name(name)) return false;
    names.push_back(name);
  }
  return true;
}

bool ReadDebugSymbols(ObjectRecordReader& in, toolshared::DebugSymbols& symbols) {
  if (!(in.Index(symbols.sourceFile) && in.Index(symbols.section) && in.Byte(symbols.kind))) return false;
  while (in.MoreBody()) {
    toolshared::DebugSymbolEntry e;
    if (!(in.Name(e.name) && in.Word(e.offset) && in.Byte(e.type))) return false;
    symbols.entries.push_back(e);
  }
  return true;
}

bool ReadLineNumbers(ObjectRecordReader& in, toolshared::LineNumbers& lines) {
  if (!(in.Index(lines.sourceFile) && in.Index(lines.section) && in.Byte(lines.kept))) return false;
  while (in.MoreBody()) {
    std::uint16_t line = 0, offset = 0;
    if (!(in.Word(line) && in.Word(offset))) return false;
    lines.linesAndOffsets.emplace_back(line, offset);
  }
  return true;
}

bool ReadBlockDefinition(ObjectRecordReader& in, toolshared::BlockDefinition& block) {
  if (!(in.Word(block.block) && in.Word(block.parent) && in.Index(block.firstLine) && in.Index(block.lastLine)))
    return false;
  while (in.MoreBody()) {
    std::uint16_t first = 0, second = 0;
    if (!(in.Index(first) && in.Index(second))) return false;
    block.symbolPairs.emplace_back(first, second);
  }
  return true;
}

bool ReadFixupTemplate(ObjectRecordReader& in, toolshared::FixupTemplate& t) {
  if (!(in.Byte(t.number) && in.Byte(t.kind) && in.Word(t.unused1) && in.Word(t.unused2))) return false;
  while (in.MoreBody()) {
    toolshared::FixupItem item;
    if (!(in.Byte(item.byteOffset) && in.Byte(item.sourceBit) && in.Byte(item.destinationBit) && in.Word(item.mask)))
      return false;
    t.items.push_back(item);
  }
  return true;
}

bool ReadFixups(ObjectRecordReader& in, std::vector<toolshared::Fixup>& fixups) {
  while (in.MoreBody()) {
    toolshared::Fixup f;
    if (!(in.Word(f.offset) && in.Byte(f.templateNumber) && in.Byte(f.resultKind) && in.Byte(f.targetKind) &&
          in.Index(f.index)))
      return false;
    // The displacement word is present only for target kinds that Fixup::HasDisplacement accepts,
    // so fixup entries differ in length; reading it for every kind would misalign each later fixup
    // in the record.
    if (toolshared::Fixup::HasDisplacement(f.targetKind) && !in.Word(f.displacement)) return false;
    fixups.push_back(f);
  }
  return true;
}

bool ReadDataRecord(ObjectRecordReader& in, toolshared::DataRecord& data) {
  if (!(in.Index(data.section) && in.Word(data.offset))) return false;
  // Every byte after the section index and offset is data, taken one byte per read until the body
  // ends.
  while (in.MoreBody()) {
    std::uint8_t b = 0;
    if (!in.Byte(b)) return false;
    data.data.push_back(b);
  }
  return true;
}

}  // namespace tether
