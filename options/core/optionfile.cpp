/*
 * Builds the option file image from a model and reads one back into a model. Composition first
 * copies the body choices into each EV chip's option bytes. It then emits a fixed sequence of
 * framed records: the header, comment records for creator, chip name, versions, area, program
 * range and optional EEDATA, then the option bytes, the misc text block, one record per EV chip
 * and an end record. Writing replaces the target file whole with that image. Reading walks records
 * up to the end record, checks the header and chip name, and fills loaded bytes, clock settings
 * and the text block.
 */
#include "optionfile.h"


#include <cstdio>

#include "expressions.h"
#include "flavor.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "texts.h"
#include "toolshared/optionrecords.h"
#include "toolshared/record.h"

namespace options {
namespace {

// The image being composed, one record at a time: each body is framed by the
// toolchain's record framing when it closes.
class Composer {
 public:
  void Open(std::uint8_t type) {
    type_ = type;
    // Each record starts from an empty body. A record must be closed to be appended to the image.
    body_ = {};
  }
  void Byte(std::uint8_t b) { body_.Byte(b); }
  void U16(std::uint16_t v) { body_.Word(v); }
  void U32(std::uint32_t v) { body_.Dword(v); }
  void Counted(std::string_view text) { body_.Name(text); }
  void Close() {
    // A framing failure latches. Later records are still appended, but Take then discards the
    // whole image.
    if (!toolshared::AppendToolRecord(bytes_, type_, body_)) tooLong_ = true;
  }
  // Empty when a record could not be framed whole.
  std::vector<std::uint8_t> Take() { return tooLong_ ? std::vector<std::uint8_t>{} : std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint8_t type_ = 0;
  toolshared::RecordBody body_;
  bool tooLong_ = false;
};

// Leaves the record open after the zero byte and class byte, so the caller adds its payload and
// calls Close.
void Comment(Composer& c, std::uint8_t cls) {
  c.Open(kRecComment);
  c.Byte(0);
  c.Byte(cls);
}

std::string Thousandths(std::int32_t value) {
  // The value is treated as unsigned thousandths: 12345 gives "12.345" and 500 gives "0.500".
  const auto v = static_cast<std::uint32_t>(value);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", v / 1000, v % 1000);
  return text;
}

bool IsIo(int kind) { return kind == kIoItem || kind == kIo2Item; }

void TransferEvCodes(OptionModel& model) {
  for (EvChip& chip : model.evChips) {
    auto& bytes = chip.optionBytes;
    // Only chips with this id take the clock fields. The divisor goes to bytes 11 and 12, low byte
    // first. Byte 13 gets crystalSelect in bit 0 and clockMode in bits 1-2, and its other bits are
    // kept. Example: divisor 0x0203, crystal 1, mode 2 give 0x03, 0x02 and low bits 101.
    if (chip.id == 0x80) {
      if (bytes.size() > 11) bytes[11] = static_cast<std::uint8_t>(model.clockDivisor);
      if (bytes.size() > 12) bytes[12] = static_cast<std::uint8_t>(model.clockDivisor >> 8);
      if (bytes.size() > 13)
        bytes[13] = static_cast<std::uint8_t>((bytes[13] & ~0x07) | (model.crystalSelect & 1) | ((model.clockMode & 3) << 1));
    }
    for (const EvOption& ev : chip.options) {
      // The EV option is matched to a body option by name, ignoring case. Without a match it shows
      // two messages and skips the option.
      const BodyOption* body = FindBodyOption(model, ev.name);
      if (!body) {
        ShowMessage(Text(67));
        ShowMessage(FormatText(Text(kTxtEvMismatch), {ev.name, chip.name}));
        continue;
      }
      const std::uint16_t d = OptionValue(*body);
      for (const EvCodePair& pair : ev.pairs) {
        // For I/O kinds a pair applies when both codes are zero or both are nonzero. Otherwise the
        // codes must be equal. Example: a pin at bit 2 with d = 0x04 matches pair 0x04, not pair
        // 0.
        const bool applies = IsIo(ev.kind) ? ((pair.mcuValue == 0) == (d == 0)) : pair.mcuValue == d;
        if (!applies) continue;
        for (std::size_t half = 0; half < 2; ++half) {
          const std::size_t at = std::size_t{ev.offset} + half;
          if (at >= bytes.size()) break;
          const auto maskByte = static_cast<std::uint8_t>(ev.mask >> (8 * half));
          // The masked bits of each byte are cleared and the EV code's byte is OR-ed in. Every
          // matching pair is applied, in order.
          bytes[at] = static_cast<std::uint8_t>((bytes[at] & ~maskByte) | static_cast<std::uint8_t>(pair.evValue >> (8 * half)));
        }
      }
    }
  }
}

}  // namespace

std::string OptionTextLine(const OptionModel& model, const MiscItem& item) {
  if (item.mode == kTypeInMode) {
    // This build trait writes the external clock as a word instead of a number.
    if (kTraits.writesExternalLine && plat::EqualsNoCase(item.name, "SysFreq") && model.clockMode == kClockExternal)
      return item.name + "=External";
    // Example: value 4000 with unit "k" gives "name=4.000k".
    return item.name + "=" + Thousandths(item.value) + item.unit;
  }
  if constexpr (kTraits.marksMiscSelections) {
    // Marked selections are joined with commas; with none marked the item is left out of the text.
    std::string chosen;
    for (const MiscSelection& s : item.selections)
      if (s.marked) chosen += (chosen.empty() ? "" : ",") + s.description;
    return chosen.empty() ? std::string() : item.name + "=" + chosen;
  }
  // With an out-of-range selected index the item gets no line.
  if (item.selected < 0 || static_cast<std::size_t>(item.selected) >= item.selections.size()) return {};
  return item.name + "=" + item.selections[static_cast<std::size_t>(item.selected)].description;
}

std::vector<std::uint8_t> ComposeOptionFile(OptionModel& model) {
  // The recovery library transfers with its own rule before it asks for the clock.
  if constexpr (!kTraits.marksMiscSelections) TransferEvCodes(model);
  Composer c;
  c.Open(kRecHeader);
  // ReadOptionFile checks these seven letters after the counted name's length byte.
  c.Counted("TRELLIS");
  c.Close();
  Comment(c, 0);
  c.Counted(kTraits.creator);
  c.Close();
  Comment(c, 1);
  c.Counted(model.chipName);
  c.Close();
  Comment(c, 2);
  c.Byte(static_cast<std::uint8_t>(model.cfgMajor));
  c.Byte(static_cast<std::uint8_t>(model.cfgMinor));
  c.Close();
  Comment(c, 4);
  c.Byte(static_cast<std::uint8_t>(model.opnMajor));
  c.Byte(static_cast<std::uint8_t>(model.opnMinor));
  c.Close();
  if (model.voice.present || model.remote.present) {
    // Only one area is written: the voice area wins over the remote area when both are present,
    // and each has its own class.
    const Area& area = model.voice.present ? model.voice : model.remote;
    Comment(c, model.voice.present ? 5 : 7);
    c.U32(area.offset);
    c.U32(area.size);
    c.Close();
  }
  Comment(c, 6);
  c.U32(model.programOffset);
  c.U32(model.programSize);
  c.Close();
  if (kTraits.writesEedata && model.eedataPresent) {
    Comment(c, 9);
    c.U32(model.eedata[0]);
    c.U32(model.eedata[1]);
    c.Close();
  }
  c.Open(kRecOptionData);
  // ReadOptionFile skips these four offset bytes and two size bytes to reach the option bytes.
  c.U32(model.optionOffset);
  c.U16(model.optionSize);
  for (std::size_t i = 0; i < model.optionSize; ++i) c.Byte(model.optionBytes[i]);
  c.Close();
  std::vector<std::string> lines;
  for (const MiscItem& item : model.miscItems)
    if (std::string line = OptionTextLine(model, item); !line.empty()) lines.push_back(std::move(line));
  if (kTraits.alwaysWritesText && model.optionText) {
    // A text block taken from a code file goes out as it came.
    c.Open(kRecOptionText);
    // The stored body goes out byte for byte, length bytes included.
    for (char ch : *model.optionText) c.Byte(static_cast<std::uint8_t>(ch));
    c.Close();
  } else if (!lines.empty() || kTraits.alwaysWritesText) {
    c.Open(kRecOptionText);
    // Each line is cut to 255 characters so that its length fits in the counted string's length
    // byte.
    for (const std::string& line : lines) c.Counted(line.substr(0, 255));
    c.Close();
  }
  for (const EvChip& chip : model.evChips) {
    c.Open(kRecEvChip);
    c.Byte(chip.socket);
    c.Byte(chip.id);
    c.Byte(chip.version);
    c.U16(chip.type);
    // Four zero bytes separate the type from the byte count. ReadOptionFile's clock offsets 22-24
    // count past them.
    c.U32(0);
    c.U16(static_cast<std::uint16_t>(chip.optionBytes.size()));
    for (std::uint8_t b : chip.optionBytes) c.Byte(b);
    c.Close();
  }
  c.Open(kRecEnd);
  c.Byte(0);
  c.Close();
  // Empty when any record failed to frame.
  return c.Take();
}

int WriteOptionFile(OptionModel& model, const std::string& path) {
  // Cleared first so that a reason from an earlier write is not left behind.
  model.writeFailure.clear();
  const std::vector<std::uint8_t> image = ComposeOptionFile(model);
  // A framing failure sets the same error code but leaves writeFailure empty.
  if (image.empty()) {  // a record that could not be framed whole
    model.errorCode = kErrWriteOpt;
    return 0;
  }
  // Replaced whole, so that a failed write never leaves a damaged file in place of a good one.
  if (!plat::WriteFileAtomic(path, image)) {
    model.errorCode = kErrWriteOpt;
    model.writeFailure = plat::WriteFailureText();
    return 0;
  }
  return 1;
}

int ReadOptionFile(OptionModel& model, std::string_view body, const std::string& path) {
  std::FILE* f = plat::OpenFileToRead(path, toolshared::kMostOptionFileBytes);
  // A file that cannot be opened reports kErrOpenOpt.
  if (!f) {
    model.errorCode = kErrOpenOpt;
    return 0;
  }
  int result = 0;
  toolshared::ToolRecord record;
  bool first = true;
  for (;;) {
    // Any read result other than success, including the file ending before the end record, gives
    // kErrBadOpt and a result of 0.
    if (toolshared::ReadToolRecord(f, record) != toolshared::kRecordOk) {
      model.errorCode = kErrBadOpt;
      break;
    }
    const auto b = record.Body();
    if (first) {
      first = false;
      // The first record must be a header with a length byte plus seven letters that match
      // ignoring case.
      if (record.Type() != kRecHeader || b.size() < 8 ||
          !plat::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(b.data()) + 1, 7), "trellis")) {
        model.errorCode = kErrBadOpt;
        break;
      }
      continue;
    }
    if (record.Type() == kRecEnd) {
      result = 1;
      break;
    }
    switch (record.Type()) {
      case kRecOptionData:
        // Skips the four-byte offset and two-byte size. Bytes are appended after any already held,
        // up to kMaxLoadedOptionBytes in total.
        for (std::size_t i = 6; i < b.size() && model.loadedOptionBytes.size() < kMaxLoadedOptionBytes; ++i)
          model.loadedOptionBytes.push_back(b[i]);
        break;
      case kRecEvChip:
        // b[1] is the chip id. Option bytes start at body byte 11, so b[22..24] are the option
        // bytes 11-13 that TransferEvCodes writes.
        if (b.size() > 24 && b[1] == 0x80) {
          model.clockDivisor = static_cast<std::uint16_t>(b[22] | (b[23] << 8));
          model.crystalSelect = b[24] & 1;
          model.clockMode = (b[24] >> 1) & 3;
        }
        break;
      case kRecOptionText:
        // Only the last text record is kept, raw, with its length bytes for TextLines to split
        // later.
        model.optionText = std::string(b.begin(), b.end());
        break;
      case kRecComment:
        if (b.size() < 2) break;
        if (b[1] == 1) {
          const std::size_t n = b.size() > 2 ? b[2] : 0;
          const std::string_view name(reinterpret_cast<const char*>(b.data()) + 3, std::min(n, b.size() - 3));
          // The file's chip name must start with `body`, ignoring case. Body "AB12" accepts
          // "AB12C" but not "AB1". On a mismatch the read returns at once with kErrChipMismatch.
          if (name.size() < body.size() || !plat::EqualsNoCase(name.substr(0, body.size()), body)) {
            model.errorCode = kErrChipMismatch;
            std::fclose(f);
            return 0;
          }
        } else if ((b[1] == 2 || b[1] == 4) && b.size() >= 4) {
          // Class 2 fills the CFG pair at indices 0-1, and class 4 fills the OPN pair at 2-3.
          const std::size_t at = b[1] == 2 ? 0 : 2;
          model.fileVersions[at] = b[2];
          model.fileVersions[at + 1] = b[3];
        }
        break;
      default:
        break;
    }
  }
  std::fclose(f);
  return result;
}

}  // namespace options
