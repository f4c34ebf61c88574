/*
 * Reads the bodies of the pass-1 object records one at a time into the module being read and into
 * the link's shared tables, both reached through a Pass1Context along with the message sink. Each
 * reader returns kIllegal when a field cannot be read (through READ), kStop once it has given a
 * fatal message, and kDone otherwise. The first MCUINFO of the link becomes its chip and every
 * later one must equal it; GRPDEF checks banks against that chip, so a group met before any chip
 * is refused. Name and section indexes are one-based into the module's own lists, so LNAMES must
 * come before the SEGDEF that names from it, and SEGDEF before the GRPDEF, PUBDEF and CALLREL
 * records that cite its sections.
 */
#include "pass1_records.h"

#include <set>

namespace tether {
namespace {

constexpr std::uint8_t kFlagsCompared = 0x7F;  // bit 7 (closed to placement) may differ
// A ROM bank spans 8192 words, so its first byte lies at bank * 8192 * width; bank 2 of a chip of
// width 2 starts at byte 32768.
constexpr std::uint32_t kRomBankWords = 8192;

// Any failed read returns kIllegal from the enclosing reader at once, leaving what was read so far
// unused; the macro is undefined at the end of the file.
#define READ(expr) \
  if (!(expr)) return RecordStep::kIllegal

// Two ranges agree when both bounds are equal and the flags agree in bits 0 to 6; flags 0x81 and
// 0x01 agree.
bool SameRange(const toolshared::RamRange& a, const toolshared::RamRange& b) {
  return a.first == b.first && a.last == b.last && (a.flags & kFlagsCompared) == (b.flags & kFlagsCompared);
}

// The fields are read in order, and the first one missing makes the whole range unreadable.
bool ReadRamRange(ObjectRecordReader& in, toolshared::RamRange& range) {
  return in.Word(range.first) && in.Word(range.last) && in.Byte(range.flags);
}

// The RAM bank of an address is its high byte: 0x1234 lies in bank 0x12.
std::uint8_t HighByte(std::uint16_t address) { return static_cast<std::uint8_t>(address >> 8); }

// A RAM bank exists when it falls between the high bytes of the first and last addresses of main
// RAM or of any further bank range; main RAM from 0x0000 to 0x01FF covers banks 0 and 1.
bool RamBankExists(const toolshared::McuInformation& chip, std::uint8_t bank) {
  auto within = [bank](const toolshared::RamRange& r) { return bank >= HighByte(r.first) && bank <= HighByte(r.last); };
  if (within(chip.mainRam)) return true;
  for (const toolshared::RamRange& r : chip.ramBanks)
    if (within(r)) return true;
  return false;
}

// Only the start of the bank is tested: with width 2 and ROM from 0 to 0x3FFF (byte 32766), bank 1
// starts at 16384 and exists, while bank 2 starts at 32768 and does not. The 64-bit arithmetic
// keeps 255 * 8192 * width from overflowing.
bool RomBankExists(const toolshared::McuInformation& chip, std::uint8_t bank) {
  const std::uint64_t width = chip.Width();
  const std::uint64_t start = static_cast<std::uint64_t>(bank) * kRomBankWords * width;
  return start >= chip.romFirst * width && start <= chip.romLast * width;
}

}  // namespace

// Reads the chip description as width code, fill, ROM bounds, further, main RAM, and then as many
// RAM banks as the body holds. The first object in the link to carry one sets the chip and records
// its file; each later one must equal it field by field, apart from flag bit 7. A difference in
// the main fields gives L1012, and a difference in the bank lists gives L1053, both naming this
// file and the one that set the chip.
RecordStep ReadMcuInfo(ObjectRecordReader& in, bool longRange, Pass1Context& cx) {
  toolshared::McuInformation info;
  READ(in.Byte(info.widthCode));
  // A nonzero width code makes fill and further whole words; otherwise each is one byte, widened.
  const bool wide = info.widthCode != 0;
  auto byteOrWord = [&](std::uint16_t& value) {
    if (wide) return in.Word(value);
    std::uint8_t b = 0;
    bool ok = in.Byte(b);
    value = b;
    return ok;
  };
  READ(byteOrWord(info.fill));
  // The long form carries 32-bit ROM bounds, and the short form carries 16-bit bounds that are
  // widened.
  if (longRange) {
    READ(in.Dword(info.romFirst) && in.Dword(info.romLast));
  } else {
    std::uint16_t first = 0, last = 0;
    READ(in.Word(first) && in.Word(last));
    info.romFirst = first;
    info.romLast = last;
  }
  READ(byteOrWord(info.further));
  READ(in.Word(info.mainRam.first) && in.Word(info.mainRam.last) && in.Byte(info.mainRam.flags));
  while (in.MoreBody()) {
    toolshared::RamRange bank;
    READ(ReadRamRange(in, bank));
    info.ramBanks.push_back(bank);
  }

  LinkTables& t = cx.tables;
  if (!t.chip) {
    t.chip = info;
    t.chipFile = cx.module.file;
    return RecordStep::kDone;
  }
  const toolshared::McuInformation& first = *t.chip;
  const std::vector<std::vector<MessageArg>> files = {{cx.module.file, t.chipFile}};
  if (info.widthCode != first.widthCode || info.fill != first.fill || info.romFirst != first.romFirst ||
      info.romLast != first.romLast || info.further != first.further ||
      info.mainRam.first != first.mainRam.first || info.mainRam.last != first.mainRam.last ||
      (info.mainRam.flags & kFlagsCompared) != (first.mainRam.flags & kFlagsCompared)) {
    cx.messages.Fatal(1012, {}, files);
    return RecordStep::kStop;
  }
  // Bank lists agree only when they have the same count and match pair by pair in order, so the
  // same banks listed in another order are refused.
  bool banksAgree = info.ramBanks.size() == first.ramBanks.size();
  for (std::size_t i = 0; banksAgree && i < info.ramBanks.size(); ++i)
    banksAgree = SameRange(info.ramBanks[i], first.ramBanks[i]);
  if (!banksAgree) {
    cx.messages.Fatal(1053, {}, files);
    return RecordStep::kStop;
  }
  return RecordStep::kDone;
}

// Only comment class 1 is taken, and its body is a chip name. A module keeps the first such name
// that is not empty. The link keeps the first name of all, and chipNamed records that it is set
// even when that name is empty.
RecordStep ReadComent(ObjectRecordReader& in, Pass1Context& cx) {
  std::uint8_t unused = 0, commentClass = 0;
  READ(in.Byte(unused) && in.Byte(commentClass));
  if (commentClass != 1) return RecordStep::kDone;
  std::string chip;
  READ(in.Name(chip));
  if (cx.module.chipName.empty()) cx.module.chipName = chip;
  if (!cx.tables.chipNamed) {
    cx.tables.chipName = chip;
    cx.tables.chipNamed = true;
  }
  return RecordStep::kDone;
}

// Names are appended in record order, so a one-based index i in later records means names[i-1]; an
// empty name is kept as "NULL".
RecordStep ReadLNames(ObjectRecordReader& in, Pass1Context& cx) {
  while (in.MoreBody()) {
    std::string name;
    READ(in.Name(name));
    cx.module.names.push_back(name.empty() ? "NULL" : name);
  }
  return RecordStep::kDone;
}

// In the attribute byte, the top three bits are the align code and bits 2 to 4 the combine code:
// 0x24 gives align 1 and combine 1. Only align code 0 carries an address word before the length.
RecordStep ReadSegDef(ObjectRecordReader& in, Pass1Context& cx) {
  std::uint8_t attributes = 0;
  READ(in.Byte(attributes));
  Section s;
  s.alignCode = static_cast<std::uint8_t>(attributes >> 5);
  s.combineCode = static_cast<std::uint8_t>((attributes >> 2) & 7);
  if (s.alignCode == 0) READ(in.Word(s.address));
  READ(in.Word(s.length) && in.Index(s.nameIndex) && in.Index(s.classIndex));
  // Names must be defined before they are used; codes 6 and 7 belong to the linker alone.
  const std::size_t names = cx.module.names.size();
  // An index of 0 passes here and later stands for no name.
  READ(s.nameIndex <= names && s.classIndex <= names && s.combineCode <= kTrailing);
  cx.module.sections.push_back(s);
  return RecordStep::kDone;
}

// The body holds a memory byte (nonzero means ROM), a bank number, and then section indexes. The
// bank must exist on the chip already read (L1040 for ROM, L1054 for RAM). Each listed section
// takes that bank, and naming it again with the same bank is allowed.
RecordStep ReadGrpDef(ObjectRecordReader& in, Pass1Context& cx) {
  std::uint8_t memory = 0, bank = 0;
  READ(in.Byte(memory) && in.Byte(bank));
  const bool rom = memory != 0;
  const std::optional<toolshared::McuInformation>& chip = cx.tables.chip;
  if (rom && !(chip && RomBankExists(*chip, bank))) {
    cx.messages.Fatal(1040, {static_cast<long long>(bank)});
    return RecordStep::kStop;
  }
  if (!rom && !(chip && RamBankExists(*chip, bank))) {
    cx.messages.Fatal(1054, {static_cast<long long>(bank)});
    return RecordStep::kStop;
  }
  while (in.MoreBody()) {
    std::uint16_t index = 0;
    READ(in.Index(index));
    // An index past the module's sections gives L1041 in a ROM group and L1055 in a RAM group.
    if (index > cx.module.sections.size()) {
      cx.messages.Fatal(rom ? 1041 : 1055, {static_cast<long long>(bank)});
      return RecordStep::kStop;
    }
    Section& s = cx.module.sections[index - 1];
    // kNoBank marks a section that no group has placed yet; moving a section to a second bank
    // gives L1056, naming both banks and the section.
    if (s.bank != kNoBank && s.bank != bank) {
      cx.messages.Fatal(1056, {static_cast<long long>(s.bank), static_cast<long long>(bank), cx.module.SectionName(s)});
      return RecordStep::kStop;
    }
    s.bank = bank;
    s.bankIsRom = rom;
  }
  return RecordStep::kDone;
}

// One section index applies to every (name, offset, type) entry that follows. The module is taken
// as the last one in tables.modules, so the module being read must already be appended there. A
// name defined before, in any module, gives L1031 with both names and files.
RecordStep ReadPubDef(ObjectRecordReader& in, Pass1Context& cx) {
  std::uint16_t section = 0;
  READ(in.Index(section));
  READ(section <= cx.module.sections.size());
  LinkTables& t = cx.tables;
  const std::size_t moduleIndex = t.modules.size() - 1;
  while (in.MoreBody()) {
    Public p;
    READ(in.Name(p.name) && in.Word(p.offset) && in.Byte(p.localType));
    p.module = moduleIndex;
    p.section = section;
    // The index stored is the one the public gets once it is pushed below.
    auto [it, added] = t.firstPublic.emplace(p.name, t.publics.size());
    if (!added) {
      const Public& earlier = t.publics[it->second];
      cx.messages.Fatal(1031, {}, {{earlier.name, t.modules[earlier.module].file}, {p.name, cx.module.file}});
      return RecordStep::kStop;
    }
    t.publics.push_back(p);
  }
  return RecordStep::kDone;
}

// Externals are only collected here; they stay unresolved until ResolveTables matches them to
// publics.
RecordStep ReadExtDef(ObjectRecordReader& in, Pass1Context& cx) {
  while (in.MoreBody()) {
    External e;
    READ(in.Name(e.name) && in.Byte(e.localType));
    cx.module.externals.push_back(e);
  }
  return RecordStep::kDone;
}

// The caller section must have combine code kCommon or kLocal, and a callee of kind 0 must be a
// kLocal section; other kinds are kept without a check. L1047 names the first index that fails.
RecordStep ReadCallRel(ObjectRecordReader& in, Pass1Context& cx) {
  CallRelation relation;
  READ(in.Index(relation.caller));
  const std::vector<Section>& sections = cx.module.sections;
  auto notLocal = [&](std::uint16_t index) {
    cx.messages.Fatal(1047, {static_cast<long long>(index)});
    return RecordStep::kStop;
  };
  if (relation.caller > sections.size()) return notLocal(relation.caller);
  const std::uint8_t callerCombine = sections[relation.caller - 1].combineCode;
  if (callerCombine != kCommon && callerCombine != kLocal) return notLocal(relation.caller);

  std::set<std::pair<std::uint8_t, std::uint16_t>> seen;
  while (in.MoreBody()) {
    std::uint8_t kind = 0;
    std::uint16_t index = 0;
    READ(in.Byte(kind) && in.Index(index));
    // A (kind, index) pair already seen in this record is dropped without being checked again.
    if (!seen.emplace(kind, index).second) continue;
    if (kind == 0 && (index > sections.size() || sections[index - 1].combineCode != kLocal)) return notLocal(index);
    relation.callees.emplace_back(kind, index);
  }
  cx.module.callRelations.push_back(std::move(relation));
  return RecordStep::kDone;
}

// The count word is present only for kinds that HasCount accepts. A kind without members carries
// one base-type byte, and otherwise members (kind, name, optional count, type byte) follow until
// the body ends.
RecordStep ReadTypDef(ObjectRecordReader& in, Pass1Context& cx) {
  toolshared::TypeDefinition type;
  READ(in.Byte(type.localNumber) && in.Byte(type.kind) && in.Name(type.name));
  if (toolshared::TypeDefinition::HasCount(type.kind)) READ(in.Word(type.count));
  if (!toolshared::TypeDefinition::HasMembers(type.kind)) {
    READ(in.Byte(type.baseType));
  } else {
    while (in.MoreBody()) {
      toolshared::TypeMember m;
      READ(in.Byte(m.kind) && in.Name(m.name));
      if (toolshared::TypeDefinition::HasCount(m.kind)) READ(in.Word(m.count));
      READ(in.Byte(m.type));
      type.members.push_back(std::move(m));
    }
  }
  cx.module.types.push_back(std::move(type));
  return RecordStep::kDone;
}

#undef READ

}  // namespace tether
