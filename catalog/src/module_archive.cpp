// The archive (.arf) of a module: a flat little-endian stream behind a version.
#include <vector>

#include "catalog/expansion_support.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"
#include "catalog/string_parser.h"

namespace catalog {
namespace {

// Archive strings: each byte rotated left by three bits and XORed with 0x5C;
// the end marker is what a zero byte would become (0x5C), which no character
// of a text can take since texts hold no zero.
constexpr std::uint8_t kStringMask = 0x5C;
// The shifts work on an int, so the bits pushed past bit 7 fall away only at the final cast; for
// example 0x01 becomes 0x08, then 0x08 ^ 0x5C = 0x54.
constexpr std::uint8_t EncodeByte(std::uint8_t b) {
  return static_cast<std::uint8_t>(((b << 3) | (b >> 5)) ^ kStringMask);
}
// This undoes the encoding in reverse order, first the XOR and then a rotate right by three: 0x54
// ^ 0x5C = 0x08, which rotates back to 0x01.
constexpr std::uint8_t DecodeByte(std::uint8_t e) {
  const std::uint8_t b = e ^ kStringMask;
  return static_cast<std::uint8_t>((b >> 3) | (b << 5));
}
constexpr std::uint8_t kEndMarker = EncodeByte(0);
// Rotation and XOR are each one-to-one on a byte, so every byte decodes back to itself; the assert
// checks one such value at compile time.
static_assert(DecodeByte(EncodeByte(0xA7)) == 0xA7);

// Event numbers and groups are stored with these offsets added.
constexpr std::uint32_t kEventNumberOffset = 0x1000;
constexpr std::uint16_t kEventGroupOffset = 0x20;

// Reader limit for a return type's two strings (the name is written cut to 32).
constexpr std::size_t kReturnTypeReadWidth = kEntryWidth;

// The copy stops at an embedded zero, because a zero byte would encode to the end marker; any
// characters after it are not written. Each string therefore takes its length plus one byte.
void WriteString(plat::LeWriter& out, std::string_view text) {
  for (char c : text) {
    if (c == '\0') break;
    out.U8(EncodeByte(static_cast<std::uint8_t>(c)));
  }
  out.U8(kEndMarker);
}

// Reads at most `width` bytes; a string without its end marker within them
// is damage, not a text to keep.
bool ReadString(plat::LeReader& in, std::string& text, std::size_t width) {
  // The raw byte is compared with the marker before it is decoded. On failure the partly read text
  // is left in place, and every caller then drops the record.
  text.clear();
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t b = in.U8();
    if (!in.Ok()) return false;
    if (b == kEndMarker) return true;
    text.push_back(static_cast<char>(DecodeByte(b)));
  }
  // Reading width bytes without meeting the marker fails, so a width of 32 allows at most 31
  // characters.
  return false;
}

void WriteEntries(plat::LeWriter& out, const std::vector<EntryRecord>& list) {
  out.I32(static_cast<std::int32_t>(list.size()));
  for (const auto& r : list) {
    WriteString(out, r.moduleName);
    WriteString(out, r.name);
    WriteString(out, r.text);
  }
}

// Records are appended to whatever the list already holds. A negative count reads nothing and
// succeeds.
bool ReadEntries(plat::LeReader& in, std::vector<EntryRecord>& list) {
  const std::int32_t count = in.I32();
  if (!in.Ok()) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    EntryRecord r;
    if (!ReadString(in, r.moduleName, kModuleNameWidth) || !ReadString(in, r.name, kEntryWidth) ||
        !ReadString(in, r.text, kEntryWidth))
      return false;
    list.push_back(std::move(r));
  }
  return true;
}

// Every list after the events: a count, then that many records; a record is
// kept only when it was read whole.
template <class Record, class ReadOne>
bool ReadCounted(plat::LeReader& in, std::vector<Record>& list, ReadOne readOne) {
  // A record that fails stops the read, but the whole records read before it stay in the list.
  const std::int32_t count = in.I32();
  if (!in.Ok()) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    Record r;
    if (!readOne(r)) return false;
    list.push_back(std::move(r));
  }
  return true;
}

// Drive, folder and file name of the definition path with ".arf".
std::string ArchivePathFor(const std::string& definitionPath) {
  // A dot that comes before the last separator belongs to a folder name, not an extension:
  // "defs.v2/uart" gives "defs.v2/uart.arf", and "Def/uart.def" gives "Def/uart.arf".
  const auto slash = definitionPath.find_last_of("/\\");
  const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = definitionPath.find_last_of('.');
  const auto stem = (dot == std::string::npos || dot < nameStart) ? definitionPath.size() : dot;
  return definitionPath.substr(0, stem) + ".arf";
}

}  // namespace

// Sets the module's version to the one being written. The sections go out in the exact order the
// reader expects, each list behind its own count.
void CModule::Serialize(plat::LeWriter& out) {
  version = kArchiveVersion;
  out.I32(kArchiveVersion);
  out.I32(static_cast<std::int32_t>(methods.size()));
  out.I32(static_cast<std::int32_t>(events.size()));
  out.U16(static_cast<std::uint16_t>(eventGroup));
  out.U16(static_cast<std::uint16_t>(eventTotal));
  for (const auto& r : methods) {
    WriteString(out, r.moduleName);
    WriteString(out, r.head);
    WriteString(out, r.templateText);
    out.I32(r.returnTypeId);
  }
  for (const auto& r : events) {
    WriteString(out, r.moduleName);
    WriteString(out, r.eventName);
    // The reader subtracts the same offsets, so a stored 0x1005 reads back as event number 5.
    out.U32(r.eventNumber + kEventNumberOffset);
    out.U16(static_cast<std::uint16_t>(r.eventGroup + kEventGroupOffset));
  }
  WriteEntries(out, argDefines);
  out.I32(static_cast<std::int32_t>(otherFunctions.size()));
  for (const auto& r : otherFunctions) {
    WriteString(out, r.kind);
    WriteString(out, r.name);
    WriteString(out, r.text);
  }
  out.I32(static_cast<std::int32_t>(returnTypes.size()));
  for (const auto& r : returnTypes) {
    // Both strings are cut to widths the reader accepts together with the marker. NarrowCopy keeps
    // only the low byte of each character.
    WriteString(out, NarrowCopy(r.name, static_cast<int>(kReturnTypeNameArchived)));
    WriteString(out, NarrowCopy(r.typeName, static_cast<int>(kEntryWidth - 1)));
  }
  out.I32(static_cast<std::int32_t>(paramTypes.size()));
  for (const auto& r : paramTypes) {
    WriteString(out, r.owner);
    WriteString(out, r.name);
    out.I32(r.value);
  }
  out.I32(static_cast<std::int32_t>(eventAliases.size()));
  for (const auto& r : eventAliases) {
    WriteString(out, r.moduleName);
    WriteString(out, r.eventName);
    WriteString(out, r.alias);
  }
  out.I32(static_cast<std::int32_t>(paramChecks.size()));
  for (const auto& r : paramChecks) {
    WriteString(out, r.owner);
    WriteString(out, r.name);
    WriteString(out, r.checkText);
  }
  WriteEntries(out, i2cInFunctions);
  WriteEntries(out, i2cOutFunctions);
  WriteEntries(out, serInFunctions);
  WriteEntries(out, serOutFunctions);
}

// The lists are appended to, not replaced. The version decides which sections follow: parameter
// types from 5, aliases from 6, checks from 7, the I2C lists from 9, and the serial lists and
// eventTotal from 10. For an older archive the later lists stay as they were.
bool CModule::Serialize(plat::LeReader& in) {
  version = in.I32();
  const std::int32_t methodCount = in.I32();
  const std::int32_t eventCount = in.I32();
  eventGroup = static_cast<std::int16_t>(in.U16());
  // Below version 10 the field is absent from the stream, and eventTotal keeps its earlier value.
  if (version > 9) eventTotal = static_cast<std::int16_t>(in.U16());
  if (!in.Ok()) return false;

  for (std::int32_t i = 0; i < methodCount; ++i) {
    MethodRecord r;
    if (!ReadString(in, r.moduleName, kModuleNameWidth) || !ReadString(in, r.head, kEntryWidth) ||
        !ReadString(in, r.templateText, kEntryWidth))
      return false;
    r.returnTypeId = in.I32();
    if (!in.Ok()) return false;
    methods.push_back(std::move(r));
  }
  for (std::int32_t i = 0; i < eventCount; ++i) {
    ModuleEventRecord r;
    if (!ReadString(in, r.moduleName, kModuleNameWidth) || !ReadString(in, r.eventName, kEventNameWidth))
      return false;
    // The offset is removed, and the result is kept in 16 bits.
    r.eventNumber = static_cast<std::uint16_t>(in.U32() - kEventNumberOffset);
    r.eventGroup = static_cast<std::uint16_t>(in.U16() - kEventGroupOffset);
    if (!in.Ok()) return false;
    events.push_back(std::move(r));
  }
  if (!ReadEntries(in, argDefines)) return false;
  // Only the name of these records has its own width limit.
  if (!ReadCounted(in, otherFunctions, [&](OtherFunctionRecord& r) {
        return ReadString(in, r.kind, kEntryWidth) && ReadString(in, r.name, kOtherFunctionNameWidth) &&
               ReadString(in, r.text, kEntryWidth);
      }))
    return false;
  // The two strings are read narrow and then widened, because the record holds wide text.
  if (!ReadCounted(in, returnTypes, [&](ReturnTypeRecord& r) {
        std::string name, typeName;
        if (!ReadString(in, name, kReturnTypeReadWidth) || !ReadString(in, typeName, kReturnTypeReadWidth))
          return false;
        r.name = FieldToWide(name);
        r.typeName = FieldToWide(typeName);
        return true;
      }))
    return false;
  if (version > 4 && !ReadCounted(in, paramTypes, [&](ParamTypeRecord& r) {
        if (!ReadString(in, r.owner, kModuleNameWidth) || !ReadString(in, r.name, kEntryWidth)) return false;
        r.value = in.I32();
        return in.Ok();
      }))
    return false;
  if (version > 5 && !ReadCounted(in, eventAliases, [&](EventAliasRecord& r) {
        return ReadString(in, r.moduleName, kModuleNameWidth) && ReadString(in, r.eventName, kEventNameWidth) &&
               ReadString(in, r.alias, kEventNameWidth);
      }))
    return false;
  if (version > 6 && !ReadCounted(in, paramChecks, [&](ParamCheckRecord& r) {
        return ReadString(in, r.owner, kModuleNameWidth) && ReadString(in, r.name, kEntryWidth) &&
               ReadString(in, r.checkText, kCheckTextWidth);
      }))
    return false;
  if (version > 8 && (!ReadEntries(in, i2cInFunctions) || !ReadEntries(in, i2cOutFunctions))) return false;
  if (version > 9 && (!ReadEntries(in, serInFunctions) || !ReadEntries(in, serOutFunctions))) return false;
  return true;
}

// An empty path keeps the earlier definition path. The archive goes beside the definition file,
// with its extension replaced by ".arf".
std::uint32_t CModule::WriteDefinitionFileObject(const std::string& path) {
  if (!path.empty()) definitionPath = path;
  if (definitionPath.empty()) return kArchiveWriteFailed;
  return WriteArchive(ArchivePathFor(definitionPath));
}

std::uint32_t CModule::WriteArchive(const std::string& path) {
  // archivePath is updated even when the write then fails.
  archivePath = path;
  plat::LeWriter out;
  Serialize(out);
  const bool written = plat::WriteFileAtomic(archivePath, out.Data());
  // A compile under way reads what this process has just written.
  ForgetPhaseLookups();
  return written ? kResultOk : kArchiveWriteFailed;
}

// Files larger than kMostArchiveBytes are not read. A failure to read and a failure to parse both
// report kArchiveMissing, and a failed parse keeps the records read before the failure.
std::uint32_t CModule::ReadDefinitionFileObject(const std::string& path) {
  if (!path.empty()) archivePath = path;
  if (archivePath.empty()) return kArchiveMissing;
  std::vector<std::uint8_t> data;
  if (!plat::ReadFile(archivePath, data, kMostArchiveBytes)) return kArchiveMissing;
  plat::LeReader in(data);
  return Serialize(in) ? kResultOk : kArchiveMissing;
}

}  // namespace catalog
