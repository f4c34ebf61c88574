/*
 * Turns the records of each global list into a fixed little-endian byte layout and back, with one
 * writer and one reader per record kind, chosen by the list's type in WriteRecord and ReadRecord.
 * A list file is an I32 count of the records that pass RecordFitsList, followed by those records.
 * Names sit in fixed-width zero-padded fields and text records in fixed-size unit blocks, while
 * debug and keyword texts carry their length ahead of their units. The chunked WriteListRecords
 * keeps text-record padding out of its buffer as zero runs and hands each chunk to a drain
 * callback as pieces that take those zeros from one static block. Reading checks each length
 * against a maximum or the data left before sizing anything, and appends a record only once it has
 * been read whole.
 */
#include "catalog/list_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace catalog {
namespace {

// A fixed-width 8-bit name: the text, a zero, zeros up to the width. Writers
// refuse longer names; this cut only keeps a record within its layout.
void PutName(plat::LeWriter& out, const std::string& text, std::size_t width) {
  // At most width-1 bytes of text go in, so the field always ends in at least one zero: with width
  // 8, "abc" is 3 bytes and 5 zeros, and a 10-byte name keeps its first 7.
  const std::size_t n = std::min(text.size(), width - 1);
  out.Bytes(text.data(), n);
  out.Zeros(width - n);
}

bool GetName(plat::LeReader& in, std::string& text, std::size_t width) {
  std::string field(width, '\0');
  if (!in.Bytes(field.data(), width)) return false;
  // find gives npos when the field holds no zero; the min then stops the text at width-1 bytes,
  // the same cut PutName makes.
  const auto end = std::min(field.find('\0'), width - 1);
  text.assign(field, 0, end);
  return true;
}

void PutUnits(plat::LeWriter& out, std::u16string_view text) { out.Units(text); }

// Runs of zeros left out of a writer's bytes: each the offset in the bytes
// where it belongs and its length. Null where the zeros go into the bytes.
using ZeroRuns = std::vector<std::pair<std::size_t, std::size_t>>;

// The longest run a record leaves out: the padding of a text record.
constexpr std::array<std::uint8_t, kTextRecordUnits * 2> kZeroBlock{};

bool GetUnits(plat::LeReader& in, std::u16string& text, std::size_t count) {
  if (count > in.Remaining() / 2) return false;  // never size a text beyond the data
  text.resize(count);
  for (auto& c : text) c = in.U16();
  return in.Ok();
}

// The units of a text up to its first zero unit, at most `limit`.
std::u16string_view UpToZero(const std::u16string& text, std::size_t limit) {
  // find gives npos when there is no zero unit, so the min picks the first zero, the end of the
  // text or the limit, whichever comes first.
  const auto n = std::min({text.find(u'\0'), text.size(), limit});
  return std::u16string_view(text).substr(0, n);
}

void Write(plat::LeWriter& out, const RunTimeEventRecord& r) {
  // In the file the event function name comes first.
  PutName(out, r.eventFunctionName, kEventFunctionNameWidth);
  PutName(out, r.moduleTypeName, kModuleTypeNameWidth);
  PutName(out, r.instanceName, kInstanceNameWidth);
  // The numbers follow the names in this order and these widths; Read takes them back in exactly
  // the same order.
  out.U16(r.eventNumber);
  out.U16(r.eventGroup);
  out.U8(r.moduleId);
  out.U8(r.eventCount);
  out.U16(r.groupMask);
}

bool Read(plat::LeReader& in, RunTimeEventRecord& r) {
  if (!GetName(in, r.eventFunctionName, kEventFunctionNameWidth) ||
      !GetName(in, r.moduleTypeName, kModuleTypeNameWidth) ||
      !GetName(in, r.instanceName, kInstanceNameWidth))
    return false;
  r.eventNumber = in.U16();
  r.eventGroup = in.U16();
  r.moduleId = in.U8();
  r.eventCount = in.U8();
  r.groupMask = in.U16();
  return in.Ok();
}

void Write(plat::LeWriter& out, const EventGroupRecord& r) {
  PutName(out, r.moduleTypeName, kModuleTypeNameWidth);
  PutName(out, r.eventFunctionPrefix, kEventFunctionNameWidth);
  PutName(out, r.instanceName, kInstanceNameWidth);
  out.U16(r.firstEventNumber);
  out.U16(r.moduleId);
  for (auto flag : r.eventFlags) out.U32(flag);
}

bool Read(plat::LeReader& in, EventGroupRecord& r) {
  if (!GetName(in, r.moduleTypeName, kModuleTypeNameWidth) ||
      !GetName(in, r.eventFunctionPrefix, kEventFunctionNameWidth) ||
      !GetName(in, r.instanceName, kInstanceNameWidth))
    return false;
  r.firstEventNumber = in.U16();
  r.moduleId = in.U16();
  for (auto& flag : r.eventFlags) flag = in.U32();
  return in.Ok();
}

void WriteText(plat::LeWriter& out, const TextRecord& r, ZeroRuns* leftOut) {
  const auto text = UpToZero(r.text, kTextRecordUnits - 1);
  PutUnits(out, text);
  // Nearly all of a text record is padding: a file written in pieces takes it from kZeroBlock.
  const std::size_t padding = (kTextRecordUnits - text.size()) * 2;
  // The run is logged at the writer's current size, the offset where the zeros would start, so
  // Pieces can splice them back; either way each text record fills kTextRecordUnits*2 bytes of the
  // file, at least one unit of it zero.
  if (leftOut)
    leftOut->emplace_back(out.Size(), padding);
  else
    out.Zeros(padding);
}

bool ReadText(plat::LeReader& in, TextRecord& r) {
  std::u16string units;
  if (!GetUnits(in, units, kTextRecordUnits)) return false;
  // The whole block is read, then cut at its first zero unit; when there is none, the min with
  // size keeps every unit.
  r.text.assign(units, 0, std::min(units.find(u'\0'), units.size()));
  return true;
}

void Write(plat::LeWriter& out, const DebugInfoRecord& r) {
  const auto command = UpToZero(r.command, kDebugTextMaxUnits);
  const auto dataType = UpToZero(r.dataType, kDebugTextMaxUnits);
  out.U16(r.debugId);
  out.I32(r.kind);
  // Each length goes ahead of its units so Read knows how many units to take; both texts are cut
  // at their first zero or at kDebugTextMaxUnits.
  out.U32(static_cast<std::uint32_t>(command.size()));
  out.U32(static_cast<std::uint32_t>(dataType.size()));
  PutUnits(out, command);
  PutUnits(out, dataType);
}

bool Read(plat::LeReader& in, DebugInfoRecord& r) {
  r.debugId = in.U16();
  r.kind = in.I32();
  const std::uint32_t commandLength = in.U32();
  const std::uint32_t typeLength = in.U32();
  // Both lengths are checked against kDebugTextMaxUnits before any text is sized, and GetUnits
  // then checks them against the data left.
  if (!in.Ok() || commandLength > kDebugTextMaxUnits || typeLength > kDebugTextMaxUnits) return false;
  return GetUnits(in, r.command, commandLength) && GetUnits(in, r.dataType, typeLength);
}

void Write(plat::LeWriter& out, const RomDataRecord& r) {
  out.U8(r.address);
  out.U8(r.length);
  out.Bytes(r.data.data(), r.length);
}

bool Read(plat::LeReader& in, RomDataRecord& r) {
  // The data block is reset to kRomDataSize zeros first, so bytes past the stored length read as
  // zero.
  r.data.assign(kRomDataSize, 0);
  r.address = in.U8();
  r.length = in.U8();
  return in.Ok() && in.Bytes(r.data.data(), r.length);
}

void Write(plat::LeWriter& out, const PeripheralNameRecord& r) {
  PutName(out, r.name, kPeripheralNameWidth);
  PutName(out, r.moduleTypeName, kModuleTypeNameWidth);
  out.U16(r.id);
}

bool Read(plat::LeReader& in, PeripheralNameRecord& r) {
  if (!GetName(in, r.name, kPeripheralNameWidth) ||
      !GetName(in, r.moduleTypeName, kModuleTypeNameWidth))
    return false;
  r.id = in.U16();
  return in.Ok();
}

void WriteKeyword(plat::LeWriter& out, const TextRecord& r) {
  const auto text = UpToZero(r.text, kDebugTextMaxUnits);
  // Unlike a text record, a keyword has no padding: an I32 unit count, then just those units.
  out.I32(static_cast<std::int32_t>(text.size()));
  PutUnits(out, text);
}

bool ReadKeyword(plat::LeReader& in, TextRecord& r) {
  const std::int32_t length = in.I32();
  // A negative length or one beyond kDebugTextMaxUnits stops the read as malformed.
  if (!in.Ok() || length < 0 || static_cast<std::size_t>(length) > kDebugTextMaxUnits) return false;
  return GetUnits(in, r.text, static_cast<std::size_t>(length));
}

void WriteRecord(std::int32_t listType, plat::LeWriter& out, const ListRecord& record, ZeroRuns* leftOut) {
  switch (listType) {
    case kRunTimeEventList: return Write(out, std::get<RunTimeEventRecord>(record));
    case kEventGroupList: return Write(out, std::get<EventGroupRecord>(record));
    case kGlobalDefineList:
    // Only the text lists use leftOut; every other record kind writes its bytes in full.
    case kFunctionNameList: return WriteText(out, std::get<TextRecord>(record), leftOut);
    case kDebugInfoList: return Write(out, std::get<DebugInfoRecord>(record));
    case kRomDataList: return Write(out, std::get<RomDataRecord>(record));
    case kPeripheralNameList: return Write(out, std::get<PeripheralNameRecord>(record));
    case kKeywordList: return WriteKeyword(out, std::get<TextRecord>(record));
    default: return;
  }
}

template <class T, class ReadFn>
bool ReadInto(CExPtrList& list, plat::LeReader& in, ReadFn read) {
  T record;
  // The record is appended only when its read succeeds, so a failure leaves no partial record,
  // though records read before it stay in the list.
  if (!read(in, record)) return false;
  list.Append(std::move(record));
  return true;
}

bool ReadRecord(CExPtrList& list, plat::LeReader& in) {
  switch (list.listType) {
    case kRunTimeEventList:
      return ReadInto<RunTimeEventRecord>(list, in, [](auto& i, auto& r) { return Read(i, r); });
    case kEventGroupList:
      return ReadInto<EventGroupRecord>(list, in, [](auto& i, auto& r) { return Read(i, r); });
    case kGlobalDefineList:
    case kFunctionNameList: return ReadInto<TextRecord>(list, in, ReadText);
    case kDebugInfoList:
      return ReadInto<DebugInfoRecord>(list, in, [](auto& i, auto& r) { return Read(i, r); });
    case kRomDataList:
      return ReadInto<RomDataRecord>(list, in, [](auto& i, auto& r) { return Read(i, r); });
    case kPeripheralNameList:
      return ReadInto<PeripheralNameRecord>(list, in, [](auto& i, auto& r) { return Read(i, r); });
    case kKeywordList: return ReadInto<TextRecord>(list, in, ReadKeyword);
    default: return false;
  }
}

}  // namespace

namespace {

std::int32_t FittingRecords(const CExPtrList& list) {
  std::int32_t count = 0;
  for (const auto& record : list)
    if (RecordFitsList(list.listType, record)) ++count;
  return count;
}

}  // namespace

void WriteListRecords(const CExPtrList& list, plat::LeWriter& out) {
  // The count comes from the same RecordFitsList test as the loop, so it matches the number of
  // records that follow.
  out.I32(FittingRecords(list));
  for (const auto& record : list)
    if (RecordFitsList(list.listType, record)) WriteRecord(list.listType, out, record, nullptr);
}

void CompactRecords::Pieces(std::vector<std::span<const std::uint8_t>>& pieces) const {
  const std::span<const std::uint8_t> all = bytes.Data();
  pieces.clear();
  std::size_t from = 0;
  // Zero runs take no room in bytes, so a run's offset is where it falls between bytes already
  // written: with 10 bytes and a run (4, 100), the pieces are bytes 0 to 4, 100 zeros, then bytes
  // 4 to 10.
  for (const auto& [at, length] : zeros) {
    pieces.push_back(all.subspan(from, at - from));
    pieces.push_back(std::span(kZeroBlock).first(length));
    // from moves to the run's offset, not past its length, since the run's zeros are not in bytes.
    from = at;
  }
  pieces.push_back(all.subspan(from));
}

void CompactRecords::Clear() {
  bytes.Clear();
  zeros.clear();
  records = 0;
  fileBytes = 0;
}

namespace {

void AppendCompact(std::int32_t listType, const ListRecord& record, CompactRecords& out) {
  const std::size_t before = out.bytes.Size();
  const std::size_t runs = out.zeros.size();
  WriteRecord(listType, out.bytes, record, &out.zeros);
  // fileBytes counts the record as it will stand in the file: the bytes written plus the zeros of
  // the one run WriteText may have logged.
  out.fileBytes += out.bytes.Size() - before;
  if (out.zeros.size() > runs) out.fileBytes += out.zeros.back().second;
  ++out.records;
}

}  // namespace

void AppendCompactRecords(const CExPtrList& list, std::size_t first, std::size_t end, CompactRecords& out) {
  for (std::size_t i = first; i < end; ++i)
    if (RecordFitsList(list.listType, list.At(i))) AppendCompact(list.listType, list.At(i), out);
}

bool WriteListRecords(const CExPtrList& list, plat::LeWriter& out, std::size_t chunk,
                      const std::function<bool(std::span<const std::span<const std::uint8_t>>)>& drain) {
  CompactRecords run;
  // The caller's writer becomes the chunk buffer and is handed back at the end, emptied by the
  // last hand-over.
  run.bytes = std::move(out);
  std::vector<std::span<const std::uint8_t>> pieces;
  const auto handOver = [&] {
    run.Pieces(pieces);
    const bool taken = drain(pieces);
    run.Clear();
    return taken;
  };
  run.bytes.I32(FittingRecords(list));
  // Four bytes for the I32 count just written.
  run.fileBytes = 4;
  bool written = true;
  for (const auto& record : list) {
    if (!RecordFitsList(list.listType, record)) continue;
    AppendCompact(list.listType, record, run);
    // A chunk goes to drain once its file size reaches chunk; records are never split, so a chunk
    // can pass chunk by up to one record. A refused hand-over stops the write.
    if (run.fileBytes >= chunk && !handOver()) {
      written = false;
      break;
    }
  }
  // The rest goes out last, which may be only an empty piece; after a refused hand-over this is
  // skipped.
  written = written && handOver();
  out = std::move(run.bytes);
  return written;
}

bool ReadListRecords(CExPtrList& list, plat::LeReader& in) {
  const std::int32_t count = in.I32();
  if (!in.Ok()) return false;
  // The count only bounds the loop: each record is read from the data before
  // anything is kept, so a wrong count cannot size an allocation.
  for (std::int32_t i = 0; i < count; ++i)
    if (!ReadRecord(list, in)) return false;
  // Data after the counted records is not looked at, and a count of zero or below reads no record
  // and still succeeds.
  return true;
}

}  // namespace catalog
