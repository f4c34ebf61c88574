/*
 * Rebuilds an option file from a code file. ReadCodeFile pulls the chip name, block layout, option
 * bytes, option text and EV chip blocks into one model. A code file with EV chips is written back
 * as it stands. Otherwise the chip's scrambled .cfg in the folder is descrambled and parsed into a
 * second model, which takes over the code file's layout and bytes. MapCodes and MapText turn bytes
 * and text into selections, SysFreq picks the clock, and TransferEvCodes copies body values into
 * the EV bytes. The clock question may then alter EV byte 13 before Write, and 1 comes back only
 * when the file was written.
 */
#include "recover.h"

#include <vector>

#include "chipconfig.h"
#include "expressions.h"
#include "optionfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "selections.h"
#include "texts.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/codfile.h"

namespace rebate {
namespace {

using options::OptionModel;

// The .CFG text also covers damaged EV blocks, misc blocks and a missing option block inside the
// code file.
constexpr const char* kTextCannotOpenCod = "Unable to open .COD file.";
constexpr const char* kTextCorruptCod = "Corrupted .COD file.";
constexpr const char* kTextCorruptCfg = "Corrupted .CFG file.";

// The recovery library's error texts by code.
std::string ErrorText(int code) {
  // Indexed directly by error code; slot 0 stands for no error.
  static const char* const kTexts[] = {"",
                                       "Out of memory",
                                       "Internal fatal error",
                                       "Non-digit in number",
                                       "Open CFG file error",
                                       "Unknown section",
                                       "CFG format error",
                                       "Could not write to opt file",
                                       "Transfer EV code error",
                                       "Could not get EV option",
                                       "Corrupt OPT file",
                                       "Corrupt CFG file"};
  // Any code outside 1 to 11, zero and negatives included, gives an empty text instead of reading
  // past the table.
  return code > 0 && code <= 11 ? kTexts[code] : "";
}

// Codes into the ErrorText table: 4 for a configuration that cannot be found or opened, 7 for a
// failed write, 11 for a file that is not a configuration.
constexpr int kOpenCfgError = 4;
constexpr int kWriteError = 7;
constexpr int kCorruptCfg = 11;

// Reads the code file into the model. Gives false after showing why.
bool ReadCodeFile(const std::string& path, OptionModel& model) {
  toolshared::CodHeader header;
  const int r = toolshared::ReadCodHeader(path, header);
  // Any result other than kCodOpen and kCodOk, such as a short header, a wrong mark or a block
  // past the end, is reported as a corrupt code file.
  if (r == toolshared::kCodOpen) {
    options::ShowMessage(kTextCannotOpenCod);
    return false;
  }
  if (r != toolshared::kCodOk) {
    options::ShowMessage(kTextCorruptCod);
    return false;
  }
  // Entries are handled in directory order; types not listed below are skipped.
  model.chipName = header.chipName;
  bool haveOptions = false;
  std::vector<std::uint8_t> data;
  for (const toolshared::CodEntry& e : header.entries) {
    switch (e.type) {
      // Only the program code's position and size are kept; its bytes are not read.
      case toolshared::kCodProgramCode:
        model.programOffset = e.offset;
        model.programSize = e.length;
        break;
      // Several body option blocks append to one another in optionBytes, their running total may
      // not exceed kMaxOptionBytes, and optionOffset ends at the last block's offset.
      case toolshared::kCodBodyOption:
        if (e.length > options::kMaxOptionBytes || !toolshared::ReadCodBlock(path, e, data)) {
          options::ShowMessage(kTextCorruptCod);
          return false;
        }
        std::copy(data.begin(), data.end(), model.optionBytes.begin() + model.optionSize);
        model.optionSize = static_cast<std::uint16_t>(model.optionSize + data.size());
        if (model.optionSize > options::kMaxOptionBytes) {
          options::ShowMessage(kTextCorruptCod);
          return false;
        }
        model.optionOffset = e.offset;
        haveOptions = true;
        break;
      case toolshared::kCodSocket: {
        // An EV chip block needs its three leading bytes and at most kMaxEvOptionBytes after them,
        // and at most kMaxEvChips blocks are taken.
        if (e.length < 3 || e.length > 3 + options::kMaxEvOptionBytes ||
            model.evChips.size() == options::kMaxEvChips || !toolshared::ReadCodBlock(path, e, data)) {
          options::ShowMessage(kTextCorruptCfg);
          return false;
        }
        options::EvChip chip;
        chip.socket = data[0];
        chip.id = data[1];
        chip.version = data[2];
        // A three-byte block gives a chip with no option bytes.
        chip.optionBytes.assign(data.begin() + 3, data.end());
        model.evChips.push_back(std::move(chip));
        break;
      }
      case toolshared::kCodMisc:
        // The misc block is kept as raw text of at most 0xFFFE bytes until MapText parses it.
        if (e.length > 0xFFFE || !toolshared::ReadCodBlock(path, e, data)) {
          options::ShowMessage(kTextCorruptCfg);
          return false;
        }
        model.optionText = std::string(data.begin(), data.end());
        break;
      case toolshared::kCodVoice:
        // Voice and remote blocks are only recorded as present, with their offset and length.
        model.voice = {true, e.offset, e.length};
        break;
      case toolshared::kCodRemote:
        model.remote = {true, e.offset, e.length};
        break;
      default:
        break;
    }
  }
  // Without a body option block nothing can be mapped; it is reported with the .CFG text.
  if (!haveOptions) {
    options::ShowMessage(kTextCorruptCfg);
    return false;
  }
  return true;
}

// Every body option takes the selection its code names; false at the first that has none.
bool MapCodes(OptionModel& model) {
  for (options::BodyOption& option : model.bodyOptions) {
    // The code is read from the option bytes at the option's offset through its mask, and the
    // first selection with an equal value wins.
    const std::uint16_t code = model.CurrentCode(option.offset, option.mask);
    bool found = false;
    for (std::size_t i = 0; i < option.selections.size() && !found; ++i) {
      if (option.selections[i].value != code) continue;
      // A position below 0 from PositionOf is stored as the first position.
      option.selected = std::max(options::PositionOf(option, i), 0);
      found = true;
    }
    // Options after the first unmatched one are left as they were; Recover still stores and writes
    // the model and only skips MapText.
    if (!found) {
      options::ShowMessage(kTextCorruptCod);
      return false;
    }
  }
  return true;
}

// The block is a run of lines, each a length byte followed by that many bytes in the form
// name=value; for example the byte 8 then Pins=A,C gives name Pins and value A,C.
void MapText(OptionModel& model, const std::string& block) {
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t n = static_cast<unsigned char>(block[i]);
    // A length byte running past the end takes only what remains, and the loop then ends.
    const std::string line = block.substr(i + 1, n);
    i += 1 + n;
    const std::size_t eq = line.find('=');
    auto* item = const_cast<options::MiscItem*>(options::FindMiscItem(model, line.substr(0, eq)));
    // Lines without a matching misc item, or without '=', are skipped silently.
    if (!item || eq == std::string::npos) continue;
    const std::string value = line.substr(eq + 1);
    // A type-in item takes the value as a decimal number and its selections are untouched.
    if (item->mode == options::kTypeInMode) {
      item->value = options::DecimalValue(value);
      continue;
    }
    bool any = false;
    // A multiple item splits on commas, any other item treats the whole value as one piece, and
    // each piece marks every selection whose description matches regardless of case; for A,C the
    // pieces are A (0 to comma 1) and C (2 to end 3), then from becomes 4 and the loop stops.
    for (std::size_t from = 0; from <= value.size();) {
      const std::size_t comma =
          item->mode == options::kMultipleMode ? std::min(value.find(',', from), value.size()) : value.size();
      const std::string piece = value.substr(from, comma - from);
      for (options::MiscSelection& s : item->selections)
        if (plat::EqualsNoCase(s.description, piece)) s.marked = any = true;
      from = comma + 1;
    }
    // The unmatched value is reported, but the remaining lines are still mapped.
    if (!any && item->mode == options::kNonTypeInMode) options::ShowMessage(kTextCorruptCod);
  }
}

void TransferEvCodes(OptionModel& model) {
  for (options::EvChip& chip : model.evChips) {
    auto& bytes = chip.optionBytes;
    // Chips with id 0x80 and more than 13 bytes take the divisor low byte at 11 and high byte at
    // 12, and in byte 13 crystalSelect in bit 0 and clockMode in bits 1 and 2, other bits kept;
    // divisor 5 gives 05 00.
    if (chip.id == 0x80 && bytes.size() > 13) {
      bytes[11] = static_cast<std::uint8_t>(model.clockDivisor);
      bytes[12] = static_cast<std::uint8_t>(model.clockDivisor >> 8);
      bytes[13] = static_cast<std::uint8_t>((bytes[13] & ~0x07) | (model.crystalSelect & 1) | ((model.clockMode & 3) << 1));
    }
  }
  for (options::EvChip& chip : model.evChips) {
    // Each EV option copies the value of the body option of the same name through its code pairs;
    // a missing body option or unmatched value is shown and ends the whole transfer, leaving later
    // options and chips as they were.
    for (const options::EvOption& ev : chip.options) {
      const options::BodyOption* body = options::FindBodyOption(model, ev.name);
      if (!body) {
        options::ShowMessage("Cannot find the corespondent MCU Option for EV option " + ev.name + ".");
        return;
      }
      const std::uint16_t value = options::OptionValue(*body);
      const options::EvCodePair* match = nullptr;
      for (const options::EvCodePair& pair : ev.pairs)
        if (pair.mcuValue == value) {
          match = &pair;
          break;
        }
      if (!match) {
        options::ShowMessage("Could not find a match of MCU option " + body->name + " value " + std::to_string(value) +
                             " for EV Option " + ev.name);
        return;
      }
      // The EV value goes little-endian into up to two bytes from ev.offset, each keeping its bits
      // outside that byte of the mask; a byte past the chip's option bytes ends the write.
      for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t at = std::size_t{ev.offset} + half;
        if (at >= chip.optionBytes.size()) break;
        const auto maskByte = static_cast<std::uint8_t>(ev.mask >> (8 * half));
        chip.optionBytes[at] = static_cast<std::uint8_t>((chip.optionBytes[at] & ~maskByte) |
                                                         static_cast<std::uint8_t>(match->evValue >> (8 * half)));
      }
    }
  }
}

// Used by both paths of Recover; gives false after showing the failure.
bool Write(OptionModel& model, const std::string& optPath) {
  if (options::WriteOptionFile(model, optPath)) return true;
  // The writer's reason follows the tool's own line.
  options::ShowMessage(ErrorText(kWriteError) + "\n" + model.writeFailure);
  return false;
}

}  // namespace

int Recover(const std::string& folder, const std::string& codPath, const std::string& optPath,
            const ClockQuestion& askExternal) {
  OptionModel code;  // what the code file holds
  if (!ReadCodeFile(codPath, code)) return 0;
  // A code file holding EV chip blocks skips the configuration, SysFreq and the clock question
  // entirely.
  if (!code.evChips.empty()) return Write(code, optPath) ? 1 : 0;

  OptionModel model;
  const std::string& body = code.chipName;
  // The name is looked up as a file only when it is not empty and has no path separator; otherwise
  // the open error follows.
  const bool plainName = !body.empty() && body.find_first_of("/\\") == std::string::npos;
  const auto source = plainName ? plat::FindFixedName(folder, body + ".cfg") : std::nullopt;
  std::string plain;
  // With no file found the result counts as kCfgSourceOpen, which becomes error 4.
  const int descrambled = source ? toolshared::DescrambleCfgToText(*source, plain) : toolshared::kCfgSourceOpen;
  if (descrambled == toolshared::kCfgOk) {
    options::ParseChipConfig(model, plain);
    options::ExpandPins(model);
    // The chip's layout, the code file's contents.
    model.programOffset = code.programOffset;
    model.programSize = code.programSize;
    model.voice = code.voice;
    model.remote = code.remote;
    model.optionOffset = code.optionOffset;
    model.optionBytes = code.optionBytes;
    model.optionSize = code.optionSize;
    // Text is mapped only when every code found a selection and a misc block was present;
    // selections are stored either way.
    if (MapCodes(model) && code.optionText) MapText(model, *code.optionText);
    options::StoreSelections(model);
    // The external clock stays unless FitClock reaches SysFreq's value exactly; with the tests'
    // chip, 4000 kHz gives divisor 5.
    model.clockMode = options::kClockExternal;
    if (const options::MiscItem* freq = options::FindMiscItem(model, "SysFreq")) {
      const auto fit = options::FitClock(static_cast<std::uint32_t>(freq->value));
      if (fit && fit->frequency == static_cast<std::uint32_t>(freq->value)) {
        model.crystalSelect = fit->crystalSelect;
        model.clockMode = fit->clockMode;
        model.clockDivisor = fit->divisor;
      }
    }
  } else if (model.errorCode == 0) {
    // A code already in the model is kept; otherwise a file that is not a configuration gives 11
    // and any other failure 4.
    model.errorCode = descrambled == toolshared::kCfgNotConfig ? kCorruptCfg : kOpenCfgError;
  }
  // Checked after both branches, so any nonzero code stops the run before the EV transfer and the
  // write.
  if (model.errorCode != 0) {
    options::ShowMessage(ErrorText(model.errorCode) + "\n");
    return 0;
  }
  TransferEvCodes(model);
  // An empty question counts as the internal clock; a question giving nothing returns 0 without
  // writing or a further message.
  const std::optional<bool> external = askExternal ? askExternal() : std::optional<bool>(false);
  if (!external) return 0;
  // The external answer only clears bit 1 and sets bit 2 of byte 13 in id-0x80 chips, after
  // TransferEvCodes wrote the clock bits; model.clockMode stays as it was.
  if (*external) {
    for (options::EvChip& chip : model.evChips)
      if (chip.id == 0x80 && chip.optionBytes.size() > 13)
        chip.optionBytes[13] = static_cast<std::uint8_t>((chip.optionBytes[13] & ~0x02) | 0x04);
  }
  return Write(model, optPath) ? 1 : 0;
}

}  // namespace rebate
