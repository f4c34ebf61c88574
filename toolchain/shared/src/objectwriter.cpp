/*
 * Builds an object module in memory, one framed record per call, and saves it as a single file.
 * Each record method packs its fields into a RecordBody in the order written and hands it to
 * RecordWithBadSum. That method refuses a body with an unwritable field or an overlong length,
 * keeping only the first fault, and otherwise frames and appends the record. Calls chain and go on
 * appending after a fault, and Save writes only when Whole() holds.
 */
#include "toolshared/objectwriter.h"

#include "platform/binio.h"

#include <cstdio>

#include "toolshared/record.h"
#include "toolshared/recordindex.h"

namespace toolshared {

ObjectModuleWriter& ObjectModuleWriter::Record(std::uint8_t type, const RecordBody& body) {
  // A delta of 0 keeps the record's byte sum at zero.
  return RecordWithBadSum(type, body, 0);
}

ObjectModuleWriter& ObjectModuleWriter::Refuse(std::string fault) {
  // Only the first fault is kept; the refused record is not appended, but later records still are.
  if (fault_.empty()) fault_ = std::move(fault);
  return *this;
}

ObjectModuleWriter& ObjectModuleWriter::RecordWithBadSum(std::uint8_t type, const RecordBody& body,
                                                         std::uint8_t delta) {
  if (!body.Whole()) {
    char text[96];
    std::snprintf(text, sizeof text, "record %02XH holds a name longer than the 255 bytes its length byte can say", type);
    return Refuse(text);
  }
  // The length field counts the checksum, hence size + 1.
  const std::string tooLong = ObjectRecordLengthFault(type, body.Data().size() + 1);
  if (!tooLong.empty()) return Refuse(tooLong);
  static_cast<void>(AppendToolRecord(bytes_, type, body));  // whole and short enough, as just checked
  // Adding delta to the checksum byte makes the record's byte sum equal delta; a delta of 1, for
  // example, gives a record whose sum check fails.
  bytes_.back() = static_cast<std::uint8_t>(bytes_.back() + delta);
  return *this;
}

ObjectModuleWriter& ObjectModuleWriter::Raw(const std::vector<std::uint8_t>& bytes) {
  // Raw bytes are appended unframed: they pass no length test and record no fault.
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ObjectModuleWriter& ObjectModuleWriter::Theadr(std::string_view moduleName) {
  return Record(kTheadrRecord, RecordBody().Name(moduleName));
}

ObjectModuleWriter& ObjectModuleWriter::McuInfo(const McuInformation& info, bool longRomRange) {
  RecordBody body;
  // A nonzero width code widens fill and further to words; otherwise only their low bytes are
  // written.
  const bool wide = info.widthCode != 0;
  body.Byte(info.widthCode);
  wide ? body.Word(info.fill) : body.Byte(static_cast<std::uint8_t>(info.fill));
  // The long form writes 32-bit ROM bounds under kMcuInfoLongRecord, and the short form keeps only
  // their low 16 bits.
  if (longRomRange) {
    body.Dword(info.romFirst).Dword(info.romLast);
  } else {
    body.Word(static_cast<std::uint16_t>(info.romFirst)).Word(static_cast<std::uint16_t>(info.romLast));
  }
  wide ? body.Word(info.further) : body.Byte(static_cast<std::uint8_t>(info.further));
  body.Word(info.mainRam.first).Word(info.mainRam.last).Byte(info.mainRam.flags);
  // Main RAM comes first, then each bank, each written as first word, last word and flags byte.
  for (const RamRange& bank : info.ramBanks) body.Word(bank.first).Word(bank.last).Byte(bank.flags);
  return Record(longRomRange ? kMcuInfoLongRecord : kMcuInfoRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::Coment(std::uint8_t commentClass, std::string_view text) {
  // The body is a zero byte, the class byte, then the text behind its length byte, so a text over
  // 255 bytes gets the record refused.
  return Record(kComentRecord, RecordBody().Byte(0).Byte(commentClass).Name(text));
}

ObjectModuleWriter& ObjectModuleWriter::LNames(const std::vector<std::string>& names) {
  RecordBody body;
  for (const std::string& name : names) body.Name(name);
  return Record(kLNamesRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::SegDef(const SegmentDefinition& segment) {
  RecordBody body;
  body.Byte(segment.attributes);
  // The address word appears only when the top three attribute bits are zero: 0x1F writes it, 0x20
  // does not.
  if ((segment.attributes >> 5) == 0) body.Word(segment.address);
  body.Word(segment.length).Index(segment.nameIndex).Index(segment.classIndex);
  return Record(kSegDefRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::GrpDef(bool rom, std::uint8_t bank, const std::vector<std::uint16_t>& sections) {
  RecordBody body;
  // The ROM flag is written as 1 or 0, followed by the bank and each section index.
  body.Byte(rom ? 1 : 0).Byte(bank);
  for (std::uint16_t section : sections) body.Index(section);
  return Record(kGrpDefRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::PubDef(std::uint16_t section, const std::vector<PublicEntry>& publics) {
  RecordBody body;
  body.Index(section);
  // Every public shares the one section index and adds its name, offset word and type byte.
  for (const PublicEntry& p : publics) body.Name(p.name).Word(p.offset).Byte(p.type);
  return Record(kPubDefRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::ExtDef(const std::vector<ExternalEntry>& externals) {
  RecordBody body;
  for (const ExternalEntry& e : externals) body.Name(e.name).Byte(e.type);
  return Record(kExtDefRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::CallRel(std::uint16_t caller, const std::vector<Callee>& callees) {
  RecordBody body;
  body.Index(caller);
  // Each callee is a kind byte followed by its index.
  for (const Callee& c : callees) body.Byte(c.kind).Index(c.index);
  return Record(kCallRelRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::TypDef(const TypeDefinition& type) {
  RecordBody body;
  body.Byte(type.localNumber).Byte(type.kind).Name(type.name);
  // The count word is written only for kinds HasCount admits; a kind without members carries a
  // single base type byte in place of a member list.
  if (TypeDefinition::HasCount(type.kind)) body.Word(type.count);
  if (!TypeDefinition::HasMembers(type.kind)) {
    body.Byte(type.baseType);
  } else {
    for (const TypeMember& m : type.members) {
      body.Byte(m.kind).Name(m.name);
      if (TypeDefinition::HasCount(m.kind)) body.Word(m.count);
      body.Byte(m.type);
    }
  }
  return Record(kTypDefRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::LinNum(std::uint16_t sourceFile, std::uint16_t section, std::uint8_t kept,
                                               const std::vector<std::pair<std::uint16_t, std::uint16_t>>& linesAndOffsets) {
  RecordBody body;
  body.Index(sourceFile).Index(section).Byte(kept);
  // Each pair is written as the line word, then the offset word.
  for (const auto& [line, offset] : linesAndOffsets) body.Word(line).Word(offset);
  return Record(kLinNumRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::LeData(std::uint16_t section, std::uint16_t offset,
                                               const std::vector<std::uint8_t>& data) {
  // The data bytes carry no count of their own; their number follows from the record length.
  return Record(kLeDataRecord, RecordBody().Index(section).Word(offset).Bytes(data));
}

ObjectModuleWriter& ObjectModuleWriter::LinNum(const LineNumbers& lines) {
  return LinNum(lines.sourceFile, lines.section, lines.kept, lines.linesAndOffsets);
}

ObjectModuleWriter& ObjectModuleWriter::LeData(const DataRecord& data) {
  return LeData(data.section, data.offset, data.data);
}

ObjectModuleWriter& ObjectModuleWriter::SrcFile(const std::vector<std::string>& names) {
  RecordBody body;
  for (const std::string& name : names) body.Name(name);
  return Record(kSrcFileRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::DbgSym(const DebugSymbols& symbols) {
  RecordBody body;
  // The source file index, section index and symbol kind come first, then each entry's name,
  // offset word and type byte.
  body.Index(symbols.sourceFile).Index(symbols.section).Byte(symbols.kind);
  for (const DebugSymbolEntry& e : symbols.entries) body.Name(e.name).Word(e.offset).Byte(e.type);
  return Record(kDbgSymRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::BlkDef(const BlockDefinition& block) {
  RecordBody body;
  // Block and parent are plain words, while the line numbers and the symbol pairs are written as
  // indices.
  body.Word(block.block).Word(block.parent).Index(block.firstLine).Index(block.lastLine);
  for (const auto& [first, second] : block.symbolPairs) body.Index(first).Index(second);
  return Record(kBlkDefRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::FixMth(const FixupTemplate& fixupTemplate) {
  RecordBody body;
  // Both reserved words are written exactly as given.
  body.Byte(fixupTemplate.number).Byte(fixupTemplate.kind).Word(fixupTemplate.unused1).Word(fixupTemplate.unused2);
  for (const FixupItem& item : fixupTemplate.items)
    body.Byte(item.byteOffset).Byte(item.sourceBit).Byte(item.destinationBit).Word(item.mask);
  return Record(kFixMthRecord, body);
}

ObjectModuleWriter& ObjectModuleWriter::FixUpp(const std::vector<Fixup>& fixups) {
  RecordBody body;
  for (const Fixup& f : fixups) {
    body.Word(f.offset).Byte(f.templateNumber).Byte(f.resultKind).Byte(f.targetKind).Index(f.index);
    // The displacement word follows only for target kinds HasDisplacement admits, so the fixups in
    // one record can differ in size.
    if (Fixup::HasDisplacement(f.targetKind)) body.Word(f.displacement);
  }
  return Record(kFixuppRecord, body);
}

// An empty body gives a four-byte record: the type, a length of 1 and the checksum.
ObjectModuleWriter& ObjectModuleWriter::ModEnd() { return Record(kModEndRecord, RecordBody()); }

bool ObjectModuleWriter::Save(const std::string& path) const {
  // A module that is not Whole is not written at all, so the file on disk is left as it was.
  if (!Whole()) return false;
  // Rebuilt by every compile: replaced whole, but not waited on to reach the disk.
  return plat::WriteFileAtomic(path, bytes_, plat::Flush::kNone);
}

}  // namespace toolshared
