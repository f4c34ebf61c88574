/*
 * Builds the task file's image: a byte array the size of the chip's ROM, prefilled with the fill
 * value, into which each module's code data records are copied at their bank and section
 * addresses. Pass2 reads the object files again, taking the next module of the tables at each
 * THEADR, so the files must give their modules in pass 1's order. A data record waits in pending_
 * until the next data record or MODEND, so the FIXUPP records after it can patch its bytes first.
 * When asked, the debug records are kept module by module. The header and image go out through an
 * atomic file, and any failure removes the task file.
 */
#include "pass2.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "banks.h"
#include "fixups.h"
#include "joining.h"
#include "later_records.h"
#include "object_reader.h"
#include "platform/binio.h"
#include "toolshared/objectmodule.h"
#include "toolshared/taskfile.h"

namespace tether {
namespace {

constexpr const char* kVersionText = "V8.1";
// The header carries the image size as 32 bits, so no larger image is built.
constexpr std::uint64_t kLargestImage = 0xFFFFFFFFu;

class Pass2 {
 public:
  Pass2(LinkTables& t, std::vector<std::uint8_t>& image, LinkerMessages& messages, DebugRecords* debug)
      : t_(t), image_(image), messages_(messages), debug_(debug) {
    // Holds one empty set of debug records per module, indexed by module_.
    if (debug_) debug_->assign(t.modules.size(), {});
  }

  bool ReadFile(const std::string& file);

 private:
  bool Record(ObjectRecordReader& in, const std::string& file);
  bool DataRecord(ObjectRecordReader& in, const std::string& file);
  bool WritePending();
  bool DebugRecord(ObjectRecordReader& in, const std::string& file);
  bool Illegal(const std::string& file, std::uint8_t type) {
    return messages_.Fatal(1009, {file, static_cast<long long>(type)});
  }

  LinkTables& t_;
  std::vector<std::uint8_t>& image_;
  LinkerMessages& messages_;
  DebugRecords* debug_;
  // nextModule_ is the table index the next THEADR takes, and module_ is the module whose records
  // are being read.
  std::size_t nextModule_ = 0;
  std::size_t module_ = 0;
  // Templates belong to one module and are cleared at each THEADR.
  std::vector<toolshared::FixupTemplate> templates_;
  PendingData pending_;
};

// Copies the held bytes to bank * 8192 * width + section address + offset; bank 1, width 2,
// address 0x10 and offset 4 give byte 16404. A group member without a bank of its own takes its
// leader's bank, and L1039 is given when no leader is found. Bytes that would run past the image
// give L1025. present is cleared first, so the same bytes are never written twice.
bool Pass2::WritePending() {
  if (!pending_.present) return true;
  pending_.present = false;
  Section& s = t_.modules[module_].sections[pending_.section - 1];
  std::uint16_t bank = s.bank;
  if (bank == kNoBank && s.IsMember()) {
    const Section* leader = FindLeader(t_, s);
    if (leader == nullptr) return messages_.Fatal(1039);
    bank = leader->bank;
  }
  const std::uint64_t position = std::uint64_t{bank} * kRomBankWords * t_.chip->Width() + s.address + pending_.offset;
  if (position + pending_.bytes.size() > image_.size()) return messages_.Fatal(1025);
  std::copy(pending_.bytes.begin(), pending_.bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

// Only one record can wait, so the previous one is written first. A section index past the
// module's count gives L1009. A record of a data section leaves nothing pending.
bool Pass2::DataRecord(ObjectRecordReader& in, const std::string& file) {
  if (!WritePending()) return false;
  toolshared::DataRecord data;
  if (!ReadDataRecord(in, data) || data.section > t_.modules[module_].sections.size())
    return Illegal(file, toolshared::kLeDataRecord);
  // RAM contents are not part of the image.
  if (IsDataSection(t_, t_.modules[module_].sections[data.section - 1])) return true;
  pending_ = {true, data.section, data.offset, std::move(data.data)};
  return true;
}

// Without a destination, debug records are read past. Otherwise each record is appended to the
// current module's lists, and one that cannot be read gives L1009.
bool Pass2::DebugRecord(ObjectRecordReader& in, const std::string& file) {
  if (debug_ == nullptr) return true;
  ModuleDebugRecords& r = (*debug_)[module_];
  bool ok = true;
  switch (in.Type()) {
    case toolshared::kSrcFileRecord: ok = ReadSourceFiles(in, r.sourceFiles); break;
    case toolshared::kDbgSymRecord: ok = ReadDebugSymbols(in, r.symbols.emplace_back()); break;
    case toolshared::kLinNumRecord: ok = ReadLineNumbers(in, r.lines.emplace_back()); break;
    case toolshared::kBlkDefRecord: ok = ReadBlockDefinition(in, r.blocks.emplace_back()); break;
    default: break;
  }
  return ok || Illegal(file, in.Type());
}

// A THEADR past the modules of the tables gives L1009; each THEADR resets the templates and drops
// any pending data. Types with no case here are accepted and skipped.
bool Pass2::Record(ObjectRecordReader& in, const std::string& file) {
  const std::uint8_t type = in.Type();
  switch (type) {
    case toolshared::kTheadrRecord:
      if (nextModule_ >= t_.modules.size()) return Illegal(file, type);
      module_ = nextModule_++;
      templates_.clear();
      pending_ = {};
      return true;
    case toolshared::kLeDataRecord:
      return DataRecord(in, file);
    case toolshared::kFixMthRecord: {
      toolshared::FixupTemplate fixupTemplate;
      if (!ReadFixupTemplate(in, fixupTemplate)) return Illegal(file, type);
      templates_.push_back(std::move(fixupTemplate));
      return true;
    }
    case toolshared::kFixuppRecord: {
      std::vector<toolshared::Fixup> fixups;
      if (!ReadFixups(in, fixups)) return Illegal(file, type);
      for (const toolshared::Fixup& f : fixups)
        if (!ApplyFixup(t_, module_, templates_, f, pending_, messages_)) return false;
      return true;
    }
    case toolshared::kModEndRecord:
      return WritePending();
    case toolshared::kSrcFileRecord:
    case toolshared::kDbgSymRecord:
    case toolshared::kLinNumRecord:
    case toolshared::kBlkDefRecord:
      return DebugRecord(in, file);
    default:
      return true;  // the debug records belong to the debug file; the rest to pass 1
  }
}

// Reading stops at the first MODEND, so one module is read from each file. A file that ends before
// MODEND gives L1009 with the type of the last record read, and a first record other than THEADR
// is illegal. A bad checksum gives L1011. A failed close gives L1010, but only when nothing else
// failed.
bool Pass2::ReadFile(const std::string& file) {
  std::FILE* f = plat::OpenFileToRead(file, toolshared::kMostObjectFileBytes);
  if (f == nullptr) return messages_.Fatal(1002, {file});
  ObjectRecordReader in(f);
  bool started = false;
  bool ok = true;
  std::uint8_t lastType = 0;
  for (;;) {
    ObjectRecordReader::Next next = in.Begin();
    if (next != ObjectRecordReader::Next::kRecord) {
      ok = Illegal(file, next == ObjectRecordReader::Next::kEnd ? lastType : in.Type());
      break;
    }
    const std::uint8_t type = lastType = in.Type();
    if (!IsObjectRecordType(type) || (!started && type != toolshared::kTheadrRecord)) {
      ok = Illegal(file, type);
      break;
    }
    started = true;
    if (!Record(in, file)) {
      ok = false;
      break;
    }
    const ObjectRecordReader::End end = in.Finish();
    if (end == ObjectRecordReader::End::kBadSum) ok = messages_.Fatal(1011, {file, static_cast<long long>(type)});
    else if (end == ObjectRecordReader::End::kIllegal) ok = Illegal(file, type);
    if (!ok || type == toolshared::kModEndRecord) break;
  }
  const bool closed = std::fclose(f) == 0;
  if (ok && !closed) return messages_.Fatal(1010, {file});
  return ok;
}

// The task file replaces an older one whole, through the platform's writer:
// a failed link leaves no half-written file, and another user's link is never
// followed. "Unable to open" when a file of that name was there, else "Unable to create".
std::FILE* CreateTaskFile(plat::AtomicFile& file, const std::string& path, LinkerMessages& messages) {
  std::FILE* f = file.Stream();
  if (f != nullptr) return f;
  // lstat looks at the name itself, so a symbolic link there counts as an existing file.
  struct stat st;
  messages.Fatal(::lstat(path.c_str(), &st) == 0 ? 1020 : 1023, {path}, {}, plat::WriteFailureReason());
  return nullptr;
}

// The image is (romLast + 1) * width bytes: romLast 0x3FFF and width 2 give 32768. A larger size,
// or a failed allocation, gives L1003. With a width other than 1, even bytes take the low byte of
// fill and odd bytes its high byte, so fill 0x3FFF lays out FF 3F FF 3F; width 1 takes the low
// byte throughout.
bool FillImage(const toolshared::McuInformation& chip, std::vector<std::uint8_t>& image, LinkerMessages& messages) {
  const std::uint64_t size = (std::uint64_t{chip.romLast} + 1) * chip.Width();
  if (size > kLargestImage) return messages.Fatal(1003);
  try {
    image.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return messages.Fatal(1003);
  }
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(chip.Width() == 1 || i % 2 == 0 ? chip.fill : chip.fill >> 8);
  return true;
}

}  // namespace

// The file is created before the image is built, so a name that cannot be created ends the link
// before any object is read again. A failed FillImage skips reading, and the first file that fails
// ends the loop. The header holds the version text, the image size and the chip name, and a failed
// write or commit gives L1018.
bool WriteTaskFile(LinkTables& t, const std::vector<std::string>& files, const std::string& taskFile,
                   LinkerMessages& messages, DebugRecords* debug) {
  if (!t.chip) return true;  // no chip information: there is no image to write
  plat::AtomicFile file(taskFile);
  std::FILE* out = CreateTaskFile(file, taskFile, messages);
  if (out == nullptr) return false;
  std::vector<std::uint8_t> image;
  bool ok = FillImage(*t.chip, image, messages);
  Pass2 pass(t, image, messages, debug);
  for (std::size_t i = 0; ok && i < files.size(); ++i) ok = pass.ReadFile(files[i]);
  if (ok) {
    const auto header = toolshared::EncodeTaskHeader(kVersionText, static_cast<std::uint32_t>(image.size()), t.chipName);
    const bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
                         std::fwrite(image.data(), 1, image.size(), out) == image.size();
    // Rebuilt by every link: not waited on to reach the disk.
    const bool closed = file.Commit(plat::Flush::kNone);
    if (!written || !closed) ok = messages.Fatal(1018, {taskFile, 0LL});
  }
  // An older task file must not pass for this link's.
  if (!ok) std::remove(taskFile.c_str());
  return ok;
}

}  // namespace tether
