/*
 * Runs pass 1 over the object files, in order. ReadFile reads records until MODEND; THEADR opens a
 * new Module. ReadBody passes each other record to its reader, which works on the last module
 * begun. The first failure ends the pass with a fatal message, except for kStop, after which the
 * reader itself has reported.
 */
#include "pass1.h"

#include <cstdio>

#include "object_reader.h"
#include "platform/binio.h"
#include "toolshared/objectmodule.h"
#include "pass1_records.h"

namespace tether {
namespace {

using toolshared::ObjectRecordType;

// MCU information is ignored in library modules. LINNUM only marks the module, and the remaining
// types are left to pass 2.
RecordStep ReadBody(ObjectRecordReader& in, bool fromLibrary, Pass1Context& cx) {
  switch (in.Type()) {
    case toolshared::kMcuInfoRecord:
    case toolshared::kMcuInfoLongRecord:
      if (fromLibrary) return RecordStep::kDone;
      return ReadMcuInfo(in, in.Type() == toolshared::kMcuInfoLongRecord, cx);
    case toolshared::kComentRecord: return ReadComent(in, cx);
    case toolshared::kLNamesRecord: return ReadLNames(in, cx);
    case toolshared::kSegDefRecord: return ReadSegDef(in, cx);
    case toolshared::kGrpDefRecord: return ReadGrpDef(in, cx);
    case toolshared::kPubDefRecord: return ReadPubDef(in, cx);
    case toolshared::kExtDefRecord: return ReadExtDef(in, cx);
    case toolshared::kCallRelRecord: return ReadCallRel(in, cx);
    case toolshared::kTypDefRecord: return ReadTypDef(in, cx);
    case toolshared::kLinNumRecord:
      cx.module.hasLineNumbers = true;
      return RecordStep::kDone;
    default:
      return RecordStep::kDone;  // read by pass 2 or by nobody
  }
}

// Closes the file on every early return. Close releases it first, so the destructor does not close
// it again, and hands back fclose's result.
class FileCloser {
 public:
  explicit FileCloser(std::FILE* f) : f_(f) {}
  ~FileCloser() {
    if (f_) std::fclose(f_);
  }
  bool Close() {
    std::FILE* f = f_;
    f_ = nullptr;
    return std::fclose(f) == 0;
  }

 private:
  std::FILE* f_;
};

bool ReadFile(const std::string& file, bool fromLibrary, LinkTables& tables, LinkerMessages& messages) {
  std::FILE* f = plat::OpenFileToRead(file, toolshared::kMostObjectFileBytes);
  if (f == nullptr) return messages.Fatal(1002, {file});
  FileCloser closer(f);
  ObjectRecordReader in(f);
  const std::size_t firstModule = tables.modules.size();
  // Reports message 1009 with the file and a record type, and returns false so a caller can return
  // it directly.
  auto illegal = [&](std::uint8_t type) { return messages.Fatal(1009, {file, static_cast<long long>(type)}); };

  std::uint8_t lastType = 0;
  for (;;) {
    ObjectRecordReader::Next next = in.Begin();
    // When the file ends before MODEND, the type of the last record read is reported (0 for an
    // empty file). Otherwise it is the type just read.
    if (next != ObjectRecordReader::Next::kRecord) return illegal(next == ObjectRecordReader::Next::kEnd ? lastType : in.Type());
    const std::uint8_t type = in.Type();
    lastType = type;
    if (!IsObjectRecordType(type)) return illegal(type);

    if (type == toolshared::kTheadrRecord) {
      Module module;
      module.file = file;
      module.fromLibrary = fromLibrary;
      if (!in.Name(module.name)) return illegal(type);
      tables.modules.push_back(std::move(module));
    } else if (tables.modules.size() == firstModule) {
      return illegal(type);  // every record belongs to a module begun by THEADR
    } else if (type != toolshared::kModEndRecord) {
      Pass1Context cx{tables, messages, tables.modules.back()};
      RecordStep step = ReadBody(in, fromLibrary, cx);
      // kStop means the record reader has already given its own message.
      if (step == RecordStep::kStop) return false;
      if (step == RecordStep::kIllegal) return illegal(type);
    }

    // THEADR and MODEND records are finished here too, so their checksums are checked.
    switch (in.Finish()) {
      case ObjectRecordReader::End::kSound: break;
      case ObjectRecordReader::End::kBadSum: return messages.Fatal(1011, {file, static_cast<long long>(type)});
      case ObjectRecordReader::End::kIllegal: return illegal(type);
    }
    // Reading ends at the first MODEND; no bytes after it are read.
    if (type == toolshared::kModEndRecord) break;
  }

  // Line numbers mark every section of the module begun last.
  Module& last = tables.modules.back();
  if (last.hasLineNumbers)
    for (Section& s : last.sections) s.flags |= kLineNumbersFlag;
  // A close failure after a full read is still fatal (1010).
  if (!closer.Close()) return messages.Fatal(1010, {file});
  return true;
}

}  // namespace

// Stops at the first file that fails. Modules read from earlier files stay in tables.
bool RunPass1(const std::vector<std::string>& files, bool fromLibraries, LinkTables& tables,
              LinkerMessages& messages) {
  for (const std::string& file : files)
    if (!ReadFile(file, fromLibraries, tables, messages)) return false;
  return true;
}

}  // namespace tether
