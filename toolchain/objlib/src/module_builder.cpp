/*
 * Checks an object module against a library directory, then frames its records again as a library
 * module while collecting the module's name, offset, ROM and RAM sizes and public names. Fields is
 * a cursor over one record body used by PublicNames and by the LNAMES and SEGDEF cases; a read
 * past the end yields zero and sets a flag that stays set, rather than failing at once.
 * CheckObject holds the checks that change nothing, while BuildModule walks the records from
 * THEADR to MODEND, copying most of them unchanged and rewriting SEGDEFs. BuildModule drops every
 * framed byte on any failure. AtRecord and Unscanned form the reasons that BadObject wraps into a
 * message.
 */
#include "module_builder.h"

#include <algorithm>
#include <cstdio>

#include "objlib/library_texts.h"
#include "platform/text.h"
#include "toolshared/objectmodule.h"
#include "toolshared/objectwriter.h"
#include "toolshared/record.h"
#include "toolshared/recordindex.h"

namespace objlib::detail {
namespace {

// Reads a record body front to back; Short() stays true once any read ran past the end, so a
// caller may read a whole group of fields and test once.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> body) : body_(body) {}
  bool AtEnd() const { return pos_ >= body_.size(); }
  bool Short() const { return short_; }
  // pos_ never passes the body's size, since Byte and Name only advance within it.
  std::size_t Left() const { return body_.size() - std::min(pos_, body_.size()); }
  std::uint8_t Byte() {
    // Past the end, 0 is returned, the short flag is set and pos_ does not move.
    if (pos_ >= body_.size()) {
      short_ = true;
      return 0;
    }
    return body_[pos_++];
  }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  // An index takes one byte, or two when IsLongRecordIndex marks the first byte, in which case
  // DecodeRecordIndex joins both.
  std::uint16_t Index() {
    const std::uint8_t first = Byte();
    return toolshared::IsLongRecordIndex(first) ? toolshared::DecodeRecordIndex(first, Byte()) : first;
  }
  // False when the name is longer than what is left of the body.
  bool Name(std::string& name) {
    // A length byte, then that many characters; when the length byte itself is missing, Byte has
    // already set short_. A refused name leaves `name` as it was.
    const std::size_t n = Byte();
    if (short_ || n > Left()) {
      short_ = true;
      return false;
    }
    name.assign(reinterpret_cast<const char*>(body_.data() + pos_), n);
    pos_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> body_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

// The public names of a PUBDEF body; false when a name overruns the record.
bool PublicNames(std::span<const std::uint8_t> body, std::vector<std::string>& names) {
  Fields f(body);
  // The leading index is skipped; each entry after it is a name, a word and a byte, and only the
  // name is kept.
  f.Index();
  while (!f.AtEnd()) {
    std::string name;
    if (!f.Name(name)) return false;
    f.Word();
    f.Byte();
    // Word and Byte report a cut-off only through Short, so the test follows both and comes before
    // the name is kept.
    if (f.Short()) return false;
    // Names are appended to what `names` already holds, so several PUBDEF records add up in one
    // vector.
    names.push_back(std::move(name));
  }
  return !f.Short();
}

// Record types that are copied into the module with only new framing; a type neither listed here
// nor handled by its own case in BuildModule makes BuildModule refuse the object.
bool CopiedUnchanged(std::uint8_t type) {
  switch (type) {
    case 0x70: case 0x76: case 0x7A: case 0x84: case 0x88: case 0x8A: case 0x8C: case 0x94:
    case 0x9A: case 0x9C: case 0x9E: case 0xA0: case 0xA2: case 0xC2:
      return true;
    default:
      return false;
  }
}

// The most an alignment can add to a section, in units.
std::uint32_t AlignmentSlack(unsigned alignCode) {
  // For example, code 3 gives 15, so a section of length L takes between L and L+15 units; codes
  // 0, 1 and any other give no slack.
  switch (alignCode) {
    case 2: return 1;
    case 3: return 15;
    case 4: return 255;
    default: return 0;
  }
}

// The RAM sums are clamped, not wrapped: 0x10005 is stored as 0xFFFF.
std::uint16_t SaturatedRam(std::uint32_t value) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF)); }

// "record 96H at byte 120 <what>".
std::string AtRecord(std::uint8_t type, std::size_t at, const char* what) {
  char text[160];
  // The type is printed as two hex digits; text longer than the buffer is cut short by snprintf.
  std::snprintf(text, sizeof text, "record %02XH at byte %zu %s", type, at, what);
  return text;
}

// Why the scan at `at` found no whole record.
std::string Unscanned(std::span<const std::uint8_t> object, std::size_t at) {
  // A scan that reached the end means the records stopped cleanly but no MODEND came; otherwise
  // the record starting at `at` claims more bytes than remain.
  if (at >= object.size()) return "the file ends before its MODEND record";
  return AtRecord(object[at], at, "runs past the end of the file");
}

}  // namespace

std::string BadObject(const std::string& path, const std::string& why) {
  return text::WithPathBecause(text::kBadObject, path, why);
}

ObjectCheck CheckObject(std::span<const std::uint8_t> object, const std::string& path, const std::string& moduleName,
                        const LibraryDirectory& dir) {
  ObjectCheck check;
  // refuse marks the check failed, adds the message and returns the check, so each refusal is a
  // single return.
  auto refuse = [&](std::string message) {
    check.ok = false;
    check.messages.push_back(std::move(message));
    return check;
  };
  // A duplicate module name refuses the object before any record is read.
  if (FindModule(dir, moduleName)) return refuse(text::kSameName);
  RecordView record;
  for (std::size_t at = 0;;) {
    // The same limit the object writer frames to: a library holds no longer record.
    if (const std::string tooLong = ObjectRecordLengthFaultAt(object, at); !tooLong.empty())
      return refuse(BadObject(path, tooLong));
    // The length fault is tested before the scan, so an overlong record is named as such rather
    // than as one that runs past the file.
    if (ScanRecord(object, at, record) != RecordScan::kRecord) return refuse(BadObject(path, Unscanned(object, at)));
    if (record.type == toolshared::kPubDefRecord) {
      std::vector<std::string> names;
      if (!PublicNames(record.body, names))
        return refuse(BadObject(path, AtRecord(record.type, at, "holds a public name that runs past its end")));
      // Every clash of every public name in this record with any module is reported, in record
      // order, before the check returns; with base.obj holding _one and _two, an object with _one,
      // _new and _two gets two messages.
      for (const std::string& name : names)
        for (const ModuleEntry& m : dir.modules)
          if (std::find(m.publics.begin(), m.publics.end(), name) != m.publics.end()) {
            char line[1100];
            std::snprintf(line, sizeof line, text::kPublicInLibrary, name.c_str(), m.name.c_str());
            check.messages.push_back(line);
            check.ok = false;
          }
      // Publics are checked before the record's checksum, so a PUBDEF with clashes and a bad sum
      // reports the clashes.
      if (!check.ok) return check;
    }
    if (!record.sumOk) return refuse(text::WithPath(text::kBadSum, path));
    // Only MODEND ends the walk with ok still true; bytes after it are never looked at.
    if (record.type == toolshared::kModEndRecord) return check;
    at += record.size;
  }
}

BuiltModule BuildModule(std::span<const std::uint8_t> object, const std::string& moduleName, std::uint32_t offset) {
  BuiltModule built;
  std::size_t at = 0;
  RecordView record;
  // failWith sets ok false, stores the reason and the optional message shown before it, and clears
  // every byte framed so far, so no failure returns part of a module.
  auto failWith = [&](std::string why, std::string own = {}) {
    built.ok = false;
    built.why = std::move(why);
    built.ownMessage = std::move(own);
    built.bytes.clear();
    return built;
  };
  // fail names the record last scanned and the position `at` where it starts.
  auto fail = [&](const char* what) { return failWith(AtRecord(record.type, at, what)); };
  unsigned width = 0;  // 0 until a valid chip record
  // nameCount counts names across every LNAMES record, starting from 1, and SEGDEF class indexes
  // are compared against that count.
  std::uint16_t nameCount = 0;
  std::uint16_t dataName = 0;  // position of "DATA" among the module's names
  bool started = false;
  for (;;) {
    if (ScanRecord(object, at, record) != RecordScan::kRecord) return failWith(Unscanned(object, at));
    if (!record.sumOk) return failWith(AtRecord(record.type, at, "has a wrong checksum"), text::kBadSum);
    const std::uint8_t type = record.type;
    // Nothing may come before THEADR, and a second THEADR is refused in its own case.
    if (!started && type != toolshared::kTheadrRecord) return fail("comes before the module's THEADR record");
    std::span<const std::uint8_t> body = record.body;
    toolshared::RecordBody rewritten;
    bool useRewritten = false;
    switch (type) {
      case toolshared::kTheadrRecord:
        if (started) return fail("starts a second module");
        started = true;
        built.entry.name = moduleName;
        // THEADR is always the first record appended, so bytes is empty here and the module starts
        // exactly at `offset`.
        built.entry.offset = offset + static_cast<std::uint32_t>(built.bytes.size());
        break;
      case toolshared::kMcuInfoRecord:
        // The first body byte must be 0 or 1, giving 1 or 2 bytes per word; an empty body or a
        // larger value is refused.
        if (body.empty() || body[0] > 1) return fail("gives no word width of 1 or 2 bytes");
        width = body[0] + 1u;
        break;
      case toolshared::kLNamesRecord: {
        Fields f(body);
        while (!f.AtEnd()) {
          std::string name;
          if (!f.Name(name)) return fail("holds a name that runs past its end");
          ++nameCount;
          // Only the first name equal to DATA in any case is taken; later ones leave dataName
          // unchanged.
          if (dataName == 0 && name.size() == 4 && plat::EqualsNoCase(name, "DATA")) dataName = nameCount;
        }
        break;
      }
      case toolshared::kSegDefRecord: {
        // Sections before the chip record have no word width.
        if (width == 0) return fail("defines a section before the chip record");
        Fields f(body);
        const std::uint8_t attributes = f.Byte();
        // The top three bits of the attribute byte are the alignment code; code 0 brings an extra
        // word, which is copied as read.
        const unsigned alignCode = attributes >> 5;
        rewritten.Byte(attributes);
        if (alignCode == 0) rewritten.Word(f.Word());
        const std::uint16_t length = f.Word();
        const std::uint16_t nameIndex = f.Index();
        const std::uint16_t classIndex = f.Index();
        // One test covers every field read, since a short read only returns 0 and sets the flag.
        if (f.Short()) return fail("ends inside its fields");
        // The record is built again from the fields read, so any bytes after the class index are
        // not carried over.
        rewritten.Word(length).Index(nameIndex).Index(classIndex);
        useRewritten = true;
        const std::uint32_t slack = AlignmentSlack(alignCode);
        // A section whose class is the DATA name counts toward RAM in bytes, and every other
        // section, including all sections when no DATA name exists, counts toward ROM in words. At
        // width 2, a 20-byte section with alignment code 3 adds 10 to minRom and 25 to maxRom.
        if (dataName != 0 && classIndex == dataName) {
          built.entry.minRam = SaturatedRam(built.entry.minRam + std::uint32_t{length});
          built.entry.maxRam = SaturatedRam(built.entry.maxRam + std::uint32_t{length} + slack);
        } else {
          // The division rounds down, so an odd byte count on a 2-byte chip drops its last byte.
          built.entry.minRom += length / width;
          built.entry.maxRom += length / width + slack;
        }
        break;
      }
      case toolshared::kPubDefRecord:
        // Publics go straight into the entry, adding up over every PUBDEF record of the module.
        if (!PublicNames(body, built.entry.publics)) return fail("holds a public name that runs past its end");
        break;
      default:
        if (!CopiedUnchanged(type)) return fail("is of a type no library module holds");
        break;
    }
    // Rewritten SEGDEFs are framed from their new body and every other record from the body as
    // read; a false result from AppendToolRecord refuses the module.
    const bool framed = useRewritten ? toolshared::AppendToolRecord(built.bytes, type, rewritten)
                                     : toolshared::AppendToolRecord(built.bytes, type, body);
    if (!framed) return fail("cannot be framed anew");
    // MODEND is appended before the loop ends, so bytes always runs from THEADR to MODEND.
    if (type == toolshared::kModEndRecord) break;
    at += record.size;
  }
  built.ok = true;
  return built;
}

}  // namespace objlib::detail
