/*
 * Writes the link's debug file from each module's debug records, turning per-module file, line,
 * symbol and block numbers into numbers that run across the whole link. Write first calls Number,
 * which builds one source-file list for the link (names matched without regard to case) and each
 * module's line, symbol and block offsets. The later passes look numbers up through FileNumber,
 * LineNumber and SymbolNumber, which give message 1033 when a local number is zero or past the
 * module's count. The file holds a module-name record, a fixed mark written straight to the
 * stream, then the source-file, type, symbol, line, block and plain-code records in that order. A
 * fatal message in any pass makes Write return false at once.
 */
#include "debug_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "joining.h"
#include "platform/binio.h"
#include "platform/text.h"
#include "toolshared/recordwriter.h"
#include "toolshared/report.h"
#include "type_numbers.h"

namespace tether {
namespace {

// Record type bytes passed to BeginRecord; the same byte goes to Fail, so a write error names the
// record being written.
constexpr std::uint8_t kModuleNameRecord = 0x4A;
constexpr std::uint8_t kSourceFilesRecord = 0x70;
constexpr std::uint8_t kSymbolsRecord = 0x78;
constexpr std::uint8_t kLinesRecord = 0x74;
constexpr std::uint8_t kTypeRecord = 0x7A;
constexpr std::uint8_t kBlockRecord = 0xC2;
constexpr std::uint8_t kPlainCodeRecord = 0xCA;
constexpr std::uint8_t kMark[] = {0xCB, 0x55, 0x55, 0x00};
// A symbol entry of this type is placed by bit: its section address is multiplied by 8 before the
// entry's offset is added.
constexpr std::uint8_t kBitType = 2;
// A BLKDEF whose block and parent are both this number keeps it in every module, and Blocks merges
// all of them into one record. Every other block is numbered from 2 upward across the link.
constexpr std::uint16_t kMainBlock = 1;

// The numbers of one module's entries across the link.
struct ModuleNumbers {
  std::vector<std::uint16_t> files;   // per SRCFILE name
  std::uint32_t firstLine = 0;        // the link's line numbers before this module
  std::uint32_t lineCount = 0;
  std::uint32_t firstSymbol = 0;
  std::uint32_t symbolCount = 0;
  // The global number of each BLKDEF, in the same order as the module's records_[m].blocks.
  std::vector<std::uint16_t> blocks;  // per BLKDEF record
};

class DebugWriter {
 public:
  // Only references are kept, so `path` and the tables must outlive the writer; WriteDebugFile
  // uses it within a single expression.
  DebugWriter(const LinkTables& t, const DebugRecords& records, const Banks& banks, std::FILE* out,
              const std::string& path, LinkerMessages& messages)
      : t_(t), records_(records), banks_(banks), out_(out), path_(path), messages_(messages) {}

  bool Write();

 private:
  bool Number();
  // A seek error gives message 1017 and any other write error gives 1018, both naming the file and
  // the record type; the result is Fatal's.
  bool Fail(const toolshared::RecordStreamWriter& w, std::uint8_t type) {
    if (w.Error() == toolshared::RecordWriteError::kSeek)
      return messages_.Fatal(1017, {path_, static_cast<long long>(type)});
    return messages_.Fatal(1018, {path_, static_cast<long long>(type)});
  }
  // Closes the current record and reports any failure through Fail, so a caller can return End's
  // result directly.
  bool End(toolshared::RecordStreamWriter& w, std::uint8_t type) { return w.EndRecord() || Fail(w, type); }
  // A name is a length byte followed by its characters. Names over 255 characters are cut to 255,
  // and an empty name writes a single zero byte.
  static void Name(toolshared::RecordStreamWriter& w, const std::string& name) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    w.PutRecordByte(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) w.PutRecordByte(static_cast<std::uint8_t>(name[i]));
  }
  bool FileNumber(std::size_t m, std::uint16_t local, std::uint16_t& global);
  bool LineNumber(std::size_t m, std::uint16_t local, std::uint32_t& global);
  bool SymbolNumber(std::size_t m, std::uint16_t local, std::uint32_t& global);
  // A local type number that the module's table cannot map is written unchanged.
  std::uint8_t GlobalType(const Module& module, std::uint8_t local) const {
    return static_cast<std::uint8_t>(GlobalTypeNumber(module, local).value_or(local));
  }
  // A section's word address (code) or byte address (data).
  std::uint32_t SectionAddress(const Section& s) const {
    // Data addresses stay in bytes. Code addresses are held in bytes, so dividing by the chip's
    // width gives a word address within the bank.
    if (IsDataSection(t_, s)) return s.bank * kRamBankBytes + s.address;
    return s.bank * kRomBankWords + s.address / t_.chip->Width();
  }
  // Section indexes count from 1. Zero or a number past the module's sections gives null, which
  // callers report through Illegal.
  const Section* SectionOf(std::size_t m, std::uint16_t index) const {
    const Module& module = t_.modules[m];
    return index >= 1 && index <= module.sections.size() ? &module.sections[index - 1] : nullptr;
  }
  // Message 1009 names the module's file and the object record type that referred to a bad
  // section.
  bool Illegal(std::size_t m, std::uint8_t type) {
    return messages_.Fatal(1009, {t_.modules[m].file, static_cast<long long>(type)});
  }

  bool Types(toolshared::RecordStreamWriter& w);
  bool Symbols(toolshared::RecordStreamWriter& w);
  bool Lines(toolshared::RecordStreamWriter& w);
  bool Blocks(toolshared::RecordStreamWriter& w);
  bool PlainCode(toolshared::RecordStreamWriter& w);

  const LinkTables& t_;
  const DebugRecords& records_;
  const Banks& banks_;
  std::FILE* out_;
  const std::string& path_;
  LinkerMessages& messages_;
  // Index f holds global file number f+1, so the number 0 never names a file.
  std::vector<std::string> files_;  // by global number from 1
  std::vector<ModuleNumbers> numbers_;
};

// Must run before any record is written, since every pass reads numbers_ and files_. It always
// returns true.
bool DebugWriter::Number() {
  std::uint32_t lines = 0, symbols = 0;
  std::uint16_t nextBlock = kMainBlock + 1;
  numbers_.resize(records_.size());
  for (std::size_t m = 0; m < records_.size(); ++m) {
    const ModuleDebugRecords& r = records_[m];
    ModuleNumbers& n = numbers_[m];
    for (const std::string& name : r.sourceFiles) {
      std::uint16_t number = 0;
      // A name already in the list reuses its number. The size test skips names of other lengths
      // before the case-insensitive compare; for example, "A.C" in module 0 and "a.c" in module 1
      // both get number 1.
      for (std::size_t f = 0; f < files_.size() && number == 0; ++f)
        if (files_[f].size() == name.size() && plat::EqualsNoCase(files_[f], name)) number = static_cast<std::uint16_t>(f + 1);
      if (number == 0) {
        files_.push_back(name);
        number = static_cast<std::uint16_t>(files_.size());
      }
      n.files.push_back(number);
    }
    n.firstLine = lines;
    // Each line entry takes one global line number, not each LINNUM record; symbols are counted
    // the same way below.
    for (const toolshared::LineNumbers& l : r.lines) n.lineCount += static_cast<std::uint32_t>(l.linesAndOffsets.size());
    lines += n.lineCount;
    n.firstSymbol = symbols;
    for (const toolshared::DebugSymbols& s : r.symbols) n.symbolCount += static_cast<std::uint32_t>(s.entries.size());
    symbols += n.symbolCount;
    for (const toolshared::BlockDefinition& b : r.blocks)
      n.blocks.push_back(b.block == kMainBlock && b.parent == kMainBlock ? kMainBlock : nextBlock++);
  }
  return true;
}

bool DebugWriter::FileNumber(std::size_t m, std::uint16_t local, std::uint16_t& global) {
  const std::vector<std::uint16_t>& files = numbers_[m].files;
  // Local file numbers count from 1, in the order the SRCFILE names were read. The text in message
  // 1033 tells which check failed.
  if (local == 0) return messages_.Fatal(1033, {std::string("GetGlobalFileIndex()-1")});
  if (local > files.size()) return messages_.Fatal(1033, {std::string("GetGlobalFileIndex()-2")});
  global = files[local - 1];
  return true;
}

bool DebugWriter::LineNumber(std::size_t m, std::uint16_t local, std::uint32_t& global) {
  const ModuleNumbers& n = numbers_[m];
  if (local == 0 || local > n.lineCount) {
    // Before the fatal message, the bad index is printed in decimal and hexadecimal, together with
    // the module's shown file name.
    toolshared::ReportToolText(FormatMessage("GetGlobalLineIndex=%d, %x, modname=%s\n",
                                             {static_cast<long long>(local), static_cast<long long>(local),
                                              messages_.Shown(t_.modules[m].file)}));
    return messages_.Fatal(1033, {std::string(local == 0 ? "GetGlobalLineIndex()-1" : "GetGlobalLineIndex()-2")});
  }
  global = n.firstLine + local;
  return true;
}

bool DebugWriter::SymbolNumber(std::size_t m, std::uint16_t local, std::uint32_t& global) {
  const ModuleNumbers& n = numbers_[m];
  if (local == 0) return messages_.Fatal(1033, {std::string("GetGlobalSymbolIndex()-1")});
  if (local > n.symbolCount) return messages_.Fatal(1033, {std::string("GetGlobalSymbolIndex()-2")});
  // Same scheme as lines: an offset of the symbol entries of all earlier modules, plus a local
  // number from 1.
  global = n.firstSymbol + local;
  return true;
}

// A module's type i is written only if its global number is higher than the highest written so
// far. Each global number is therefore written at most once, and a type whose number is not above
// one already written is skipped.
bool DebugWriter::Types(toolshared::RecordStreamWriter& w) {
  std::uint16_t highest = 0;
  for (std::size_t m = 0; m < t_.modules.size(); ++m) {
    const Module& module = t_.modules[m];
    // Bounded by both vectors, so a module's types beyond its globalTypes entries are not written.
    for (std::size_t i = 0; i < module.types.size() && i < module.globalTypes.size(); ++i) {
      if (module.globalTypes[i] <= highest) continue;
      highest = module.globalTypes[i];
      const toolshared::TypeDefinition& type = module.types[i];
      w.BeginRecord(kTypeRecord);
      w.PutRecordByte(static_cast<std::uint8_t>(highest));
      w.PutRecordByte(type.kind);
      Name(w, type.name);
      // Whether a count and members follow depends on the kind. Member types and base types are
      // written as global type numbers.
      if (toolshared::TypeDefinition::HasCount(type.kind)) w.PutRecordWord(type.count);
      if (toolshared::TypeDefinition::HasMembers(type.kind)) {
        for (const toolshared::TypeMember& member : type.members) {
          w.PutRecordByte(member.kind);
          Name(w, member.name);
          if (toolshared::TypeDefinition::HasCount(member.kind)) w.PutRecordWord(member.count);
          w.PutRecordByte(GlobalType(module, member.type));
        }
      } else {
        w.PutRecordByte(GlobalType(module, type.baseType));
      }
      if (!End(w, kTypeRecord)) return false;
    }
  }
  return true;
}

// Writes one record per DBGSYM record: the global file number, the kind, then each entry's name,
// address and global type. It stops on the first bad file or section.
bool DebugWriter::Symbols(toolshared::RecordStreamWriter& w) {
  for (std::size_t m = 0; m < records_.size(); ++m)
    for (const toolshared::DebugSymbols& record : records_[m].symbols) {
      std::uint16_t file = 0;
      if (!FileNumber(m, record.sourceFile, file)) return false;
      const Section* s = SectionOf(m, record.section);
      if (s == nullptr) return Illegal(m, toolshared::kDbgSymRecord);
      w.BeginRecord(kSymbolsRecord);
      w.PutRecordIndex(file);
      w.PutRecordByte(record.kind);
      for (const toolshared::DebugSymbolEntry& e : record.entries) {
        std::uint32_t address = 0;
        // Kind 1 entries, and non-bit entries of other kinds, use section address plus offset.
        // Only bit-typed entries of other kinds scale the address to bits; for example, address
        // 0x20 with bit offset 3 gives 0x103.
        if (record.kind == 1) address = SectionAddress(*s) + e.offset;
        else if (e.type == kBitType) address = SectionAddress(*s) * 8 + e.offset;
        else address = SectionAddress(*s) + e.offset;
        Name(w, e.name);
        // Only the low 16 bits of the address are written.
        w.PutRecordWord(static_cast<std::uint16_t>(address));
        w.PutRecordByte(GlobalType(t_.modules[m], e.type));
      }
      if (!End(w, kSymbolsRecord)) return false;
    }
  return true;
}

// Writes one record per LINNUM record: the global file, the kept byte, then each line with its
// section address plus offset, cut to 16 bits.
bool DebugWriter::Lines(toolshared::RecordStreamWriter& w) {
  for (std::size_t m = 0; m < records_.size(); ++m)
    for (const toolshared::LineNumbers& record : records_[m].lines) {
      std::uint16_t file = 0;
      if (!FileNumber(m, record.sourceFile, file)) return false;
      const Section* s = SectionOf(m, record.section);
      if (s == nullptr) return Illegal(m, toolshared::kLinNumRecord);
      w.BeginRecord(kLinesRecord);
      w.PutRecordIndex(file);
      w.PutRecordByte(record.kept);
      for (const auto& [line, offset] : record.linesAndOffsets) {
        w.PutRecordWord(line);
        w.PutRecordWord(static_cast<std::uint16_t>(SectionAddress(*s) + offset));
      }
      if (!End(w, kLinesRecord)) return false;
    }
  return true;
}

// The single main-block record comes first, then every other block with its parent's global
// number, in link order.
bool DebugWriter::Blocks(toolshared::RecordStreamWriter& w) {
  // The symbol pairs of a block in global numbers.
  auto pairs = [&](std::size_t m, const toolshared::BlockDefinition& b,
                   std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
    for (const auto& [first, second] : b.symbolPairs) {
      std::uint32_t a = 0, z = 0;
      // Both ends of each pair become global symbol numbers; an out-of-range end stops with
      // message 1033.
      if (!SymbolNumber(m, first, a) || !SymbolNumber(m, second, z)) return false;
      out.emplace_back(a, z);
    }
    return true;
  };
  auto putPairs = [&](const std::vector<std::pair<std::uint32_t, std::uint32_t>>& list) {
    for (const auto& [a, z] : list) {
      w.PutRecordIndex(a);
      w.PutRecordIndex(z);
    }
  };

  // Every block of number 1 shares one record: the lines of the first, the symbols of all.
  bool mainSeen = false;
  // The line range comes from the first main block in link order; later main blocks only add their
  // symbol pairs.
  std::uint32_t mainFirst = 0, mainLast = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> mainPairs;
  for (std::size_t m = 0; m < records_.size(); ++m)
    for (std::size_t b = 0; b < records_[m].blocks.size(); ++b) {
      if (numbers_[m].blocks[b] != kMainBlock) continue;
      const toolshared::BlockDefinition& block = records_[m].blocks[b];
      if (!mainSeen) {
        if (!LineNumber(m, block.firstLine, mainFirst) || !LineNumber(m, block.lastLine, mainLast)) return false;
        mainSeen = true;
      }
      if (!pairs(m, block, mainPairs)) return false;
    }
  if (mainSeen) {
    w.BeginRecord(kBlockRecord);
    // The main record names block 1 as both the block and its parent.
    w.PutRecordWord(kMainBlock);
    w.PutRecordWord(kMainBlock);
    w.PutRecordIndex(mainFirst);
    w.PutRecordIndex(mainLast);
    putPairs(mainPairs);
    if (!End(w, kBlockRecord)) return false;
  }

  for (std::size_t m = 0; m < records_.size(); ++m)
    for (std::size_t b = 0; b < records_[m].blocks.size(); ++b) {
      const std::uint16_t number = numbers_[m].blocks[b];
      if (number == kMainBlock) continue;
      const toolshared::BlockDefinition& block = records_[m].blocks[b];
      std::optional<std::uint16_t> parent;
      // The parent is the first BLKDEF of the same module whose local block number matches. That
      // record's global number is then used.
      for (std::size_t p = 0; p < records_[m].blocks.size() && !parent; ++p)
        if (records_[m].blocks[p].block == block.parent) parent = numbers_[m].blocks[p];
      // A parent not among the module's blocks gives message 1052 with the local parent number.
      if (!parent) return messages_.Fatal(1052, {static_cast<long long>(block.parent)});
      std::uint32_t first = 0, last = 0;
      std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
      if (!LineNumber(m, block.firstLine, first) || !LineNumber(m, block.lastLine, last) || !pairs(m, block, list))
        return false;
      w.BeginRecord(kBlockRecord);
      w.PutRecordWord(number);
      w.PutRecordWord(*parent);
      w.PutRecordIndex(first);
      w.PutRecordIndex(last);
      putPairs(list);
      if (!End(w, kBlockRecord)) return false;
    }
  return true;
}

// A single record lists inclusive word ranges of the ROM blocks whose section lacks
// kLineNumbersFlag. For example, with width 2, a block at byte 0x100 of length 8 gives words 0x80
// to 0x83.
bool DebugWriter::PlainCode(toolshared::RecordStreamWriter& w) {
  const std::uint32_t width = t_.chip->Width();
  w.BeginRecord(kPlainCodeRecord);
  for (const Bank& bank : banks_.rom)
    for (const Block& block : bank.blocks) {
      const std::uint32_t words = block.length / width;
      // A block shorter than one word has no word range to list.
      if ((block.section->flags & kLineNumbersFlag) != 0 || words == 0) continue;
      const std::uint32_t first = block.start / width;
      w.PutRecordWord(static_cast<std::uint16_t>(first));
      w.PutRecordWord(static_cast<std::uint16_t>(first + words - 1));
    }
  return End(w, kPlainCodeRecord);
}

bool DebugWriter::Write() {
  if (!Number()) return false;
  {
    // The module-name record has its own writer and is flushed before the mark, so its bytes reach
    // the stream ahead of the mark.
    toolshared::RecordStreamWriter w(out_, toolshared::RecordStreamWriter::kLinkerBuffer);
    w.BeginRecord(kModuleNameRecord);
    // With no modules, the name is empty and only a zero length byte is written.
    Name(w, t_.modules.empty() ? std::string() : t_.modules.front().name);
    if (!End(w, kModuleNameRecord)) return false;
    if (!w.FlushRecords()) return Fail(w, kModuleNameRecord);
  }
  // A short write of the mark gives message 1018 with record type 0.
  if (std::fwrite(kMark, 1, sizeof kMark, out_) != sizeof kMark) return messages_.Fatal(1018, {path_, 0LL});
  toolshared::RecordStreamWriter w(out_, toolshared::RecordStreamWriter::kLinkerBuffer);
  w.BeginRecord(kSourceFilesRecord);
  for (const std::string& file : files_) Name(w, file);
  if (!End(w, kSourceFilesRecord)) return false;
  if (!Types(w) || !Symbols(w) || !Lines(w) || !Blocks(w) || !PlainCode(w)) return false;
  // A failed final flush is only reported as text; Write still returns true.
  if (!w.FlushRecords()) toolshared::ReportToolText("\nWEFTCORE: fail to write the last data\n");
  return true;
}

}  // namespace

// With no chip data, no debug file is written and the link goes on (true).
bool WriteDebugFile(const LinkTables& tables, const DebugRecords& records, const Banks& banks, const std::string& path,
                    LinkerMessages& messages) {
  if (!tables.chip) return true;
  // Replaced whole through the platform's writer, never through another user's link.
  plat::AtomicFile file(path);
  std::FILE* f = file.Stream();
  // If the stream cannot be opened, the message is 1019 when the path exists (lstat succeeds) and
  // 1022 otherwise, with the platform's reason.
  if (f == nullptr) {
    struct stat st;
    return messages.Fatal(::lstat(path.c_str(), &st) == 0 ? 1019 : 1022, {path}, {}, plat::WriteFailureReason());
  }
  const bool ok = DebugWriter(tables, records, banks, f, path, messages).Write();
  // The file is committed only after a successful write. A failed commit is reported as text and
  // does not change the result.
  if (ok && !file.Commit(plat::Flush::kNone)) toolshared::ReportToolText("\nWEFTCORE: fail to write the last data\n");
  return ok;
}

}  // namespace tether
