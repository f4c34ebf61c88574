/*
 * Carries one chip's option choices over to another chip and lists the target options that could
 * not be carried. ConversionAllowed reads the source chip's scrambled configuration and accepts
 * only targets named on its CONVERT line. Convert then loads both chips, reads the source option
 * file and passes each displayable source option to Translate. CompleteTarget, ListUntranslated
 * and CarryClock then run in that order before the target is stored and written. Two
 * function-local static lists, Translated and Report, hold the state these steps share; each
 * Convert or CompareSelections call clears them first, so ReportList shows only the latest call.
 */
#include "convert.h"

#include <cstdio>
#include <optional>

#include "chipconfig.h"
#include "clock.h"
#include "optionfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "selections.h"
#include "texts.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/cfgsection.h"

namespace transom {
namespace {

using options::BodyOption;
using options::OptionModel;

// The converter's own texts.
constexpr const char* kTextCannotTranslate = "The following options cannot be translated from %1!s! to %2!s!";
// Every report list opens with the cannot-translate line and this line, so a list longer than two
// entries means something is listed.
constexpr const char* kTextReview = "Review the mask option dialog and setup the options";
constexpr const char* kTextDecodeFail = "Internal error: DecodeCfg fail!";
constexpr const char* kTextOpenDecoded = "Internal error: open decodeCFG file fail!";

// Names of target options given a selection during the current conversion; ListUntranslated leaves
// these out, and a name can appear more than once.
std::vector<std::string>& Translated() {
  static std::vector<std::string> list;
  return list;
}

// The report list: its two opening lines followed by untranslated target option names, I/O groups
// and finally SysFreq when the clock had to change.
std::vector<std::string>& Report() {
  static std::vector<std::string> list;
  return list;
}

// An all-blank or empty input gives an empty string; otherwise the text from the first to the last
// non-blank character, so " DST " gives "DST".
std::string Trim(std::string_view s, std::string_view blanks) {
  const std::size_t from = s.find_first_not_of(blanks);
  if (from == std::string_view::npos) return {};
  const std::size_t to = s.find_last_not_of(blanks);
  return std::string(s.substr(from, to - from + 1));
}

// Names and descriptions compare without case and without any blanks.
std::string Squeezed(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  // Only spaces and tabs are dropped and only ASCII letters are lowered, so "Watch dog" and
  // "Watchdog" compare equal.
  return plat::ToLowerAscii(out);
}

bool SameText(std::string_view a, std::string_view b) { return Squeezed(a) == Squeezed(b); }

bool IsTranslated(const std::string& name) {
  for (const std::string& n : Translated())
    if (n == name) return true;
  return false;
}

// The first selection of `to` described as `description`, made its choice.
bool TakeByDescription(OptionModel& target, BodyOption& to, const std::string& description, bool writeCode) {
  // Only the first selection whose squeezed description matches is taken; later duplicates are
  // never reached.
  for (std::size_t i = 0; i < to.selections.size(); ++i) {
    if (!SameText(to.selections[i].description, description)) continue;
    // A negative position is stored as 0, the first position.
    to.selected = options::PositionOf(to, i) < 0 ? 0 : options::PositionOf(to, i);
    if (writeCode) target.WriteCode(to.offset, to.mask, to.selections[i].value);
    // The name is recorded even when no code is written, so an io2 item also counts as translated.
    Translated().push_back(to.name);
    return true;
  }
  return false;
}

// A source option that covers a pin range ("PA0-7") of a target I/O group:
// each target pin takes the selection described as the source's choice, or
// else the one whose code matches the source value's bit for that pin.
bool TranslatePins(const BodyOption& from, const options::OptionSelection& chosen, OptionModel& target) {
  // The digit just before the last dash is the first pin and the character after it the last, so
  // "PA0-7" gives dash 3, pins '0' to '7' and prefix "pa"; names without that shape return false
  // and are matched by name.
  const std::size_t dash = from.name.rfind('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= from.name.size()) return false;
  const char first = from.name[dash - 1], last = from.name[dash + 1];
  if (first < '0' || first > '7' || last < first || last > '7') return false;
  const std::string prefix = Squeezed(from.name.substr(0, dash - 1));
  bool any = false;
  for (char pin = first; pin <= last; ++pin) {
    // Only an io_item whose squeezed name is the prefix plus the pin digit, such as "pa3", can
    // take that pin.
    for (BodyOption& to : target.bodyOptions) {
      if (to.kind != options::kIoItem || Squeezed(to.name) != prefix + pin) continue;
      if (TakeByDescription(target, to, chosen.description, true)) {
        any = true;
        break;
      }
      // The pin digit is the bit index into the source code: a source value of 5 (0101b) gives
      // bits 1, 0, 1, 0 for pins 0 to 3.
      const bool bit = (static_cast<unsigned>(chosen.value) >> (pin - '0')) & 1u;
      for (std::size_t i = 0; i < to.selections.size(); ++i) {
        // A set bit takes the first selection with a nonzero code and a clear bit the first with
        // code zero.
        if ((to.selections[i].value != 0) != bit) continue;
        to.selected = std::max(options::PositionOf(to, i), 0);
        target.WriteCode(to.offset, to.mask, to.selections[i].value);
        Translated().push_back(to.name);
        any = true;
        break;
      }
      // Only the first target option with that pin name is tried, whether or not one of its
      // selections fitted.
      break;
    }
  }
  // False when no pin was set, and Translate then falls back to matching the whole name.
  return any;
}

// Does nothing when the source option has no selected selection.
void Translate(const BodyOption& from, OptionModel& target) {
  const options::OptionSelection* chosen = options::SelectedSelection(from);
  if (!chosen) return;
  if (from.kind == options::kNonIoItem && TranslatePins(from, *chosen, target)) return;
  for (BodyOption& to : target.bodyOptions) {
    if (!SameText(to.name, from.name)) continue;
    const bool plain = from.kind == options::kNonIoItem && to.kind == options::kNonIoItem;
    const bool io = from.kind == options::kIoItem && to.kind == options::kIoItem;
    const bool io2 = from.kind == options::kIo2Item && to.kind == options::kIo2Item;
    // Both kinds must agree; io2 items take the selection without writing its code, and a
    // same-named option whose descriptions do not match lets the search go on to the next.
    if ((plain || io || io2) && TakeByDescription(target, to, chosen->description, !io2)) return;
  }
}

void CompleteTarget(OptionModel& target) {
  for (BodyOption& option : target.bodyOptions) {
    if (option.kind != options::kNonIoItem) continue;
    const options::OptionSelection* s = options::SelectedSelection(option);
    if (!s || s->dependency.empty()) continue;
    bool fallBack = false;
    const auto& tokens = s->dependency;
    // The dependency decides the fallback: an AND before any known option name forces it, and
    // otherwise the first token naming a target option forces it unless a comparison (=, !=, < or
    // >) follows that token.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind == options::TokenKind::kAndOp) {
        fallBack = true;
        break;
      }
      if (tokens[i].kind != options::TokenKind::kString || !options::FindBodyOption(target, tokens[i].text)) continue;
      const bool compared = i + 1 < tokens.size() && (tokens[i + 1].Is("=") || tokens[i + 1].Is("!=") ||
                                                      tokens[i + 1].Is("<") || tokens[i + 1].Is(">"));
      fallBack = !compared;
      break;
    }
    // The fallback resets the option to its first selection and writes that selection's code.
    if (fallBack && !option.selections.empty()) {
      option.selected = 0;
      target.WriteCode(option.offset, option.mask, options::SelectedSelection(option)->value);
    }
  }
  // Each internal item takes the selected code of the first non-internal option sharing its offset
  // and mask; the search stops at that option even when it has no selected selection.
  for (BodyOption& internal : target.bodyOptions) {
    if (internal.kind != options::kInternalItem || internal.selections.empty()) continue;
    for (const BodyOption& other : target.bodyOptions) {
      if (other.kind == options::kInternalItem || other.offset != internal.offset || other.mask != internal.mask)
        continue;
      const options::OptionSelection* from = options::SelectedSelection(other);
      if (from) const_cast<options::OptionSelection*>(options::SelectedSelection(internal))->value = from->value;
      break;
    }
  }
}

// The group part of a per-pin name: the text before its pin number.
std::string GroupName(const BodyOption& option) {
  // Without a '%' in the pin template the whole option name is the group.
  const std::size_t percent = option.pinTemplate.find('%');
  return percent == std::string::npos ? option.name : option.pinTemplate.substr(0, percent);
}

void ListUntranslated(const OptionModel& target, const std::string& source, const std::string& targetBody) {
  Report().push_back(options::FormatText(kTextCannotTranslate, {source, targetBody}));
  Report().push_back(kTextReview);
  std::string lastGroup;
  for (const BodyOption& option : target.bodyOptions) {
    // Internal, non-display and translated options are never listed, and each of them also ends a
    // running group.
    if (option.kind == options::kInternalItem || option.kind == options::kNonDisplay) {
      lastGroup.clear();
      continue;
    }
    if (IsTranslated(option.name)) {
      lastGroup.clear();
      continue;
    }
    // Consecutive untranslated pins of one template are listed once by group name, so all
    // untranslated PB pins give one "PB" line; a translated pin between them starts the group
    // again.
    if (option.kind == options::kIoItem) {
      // The \x01 keeps the group name and the template apart in the key.
      const std::string group = GroupName(option) + "\x01" + option.pinTemplate;
      if (group != lastGroup) Report().push_back(GroupName(option));
      lastGroup = group;
      continue;
    }
    lastGroup.clear();
    Report().push_back(option.name);
  }
}

// The target runs at the source's clock, with the source's setting, where
// the range its SysFreq comes under holds that clock; else at the clock
// nearest to it that the range gives, and SysFreq is listed. The SysFreq
// written is the clock the target's setting runs at.
void CarryClock(const OptionModel& from, OptionModel& to) {
  // The source's clock setting is copied first and is kept unless the target's SysFreq range rules
  // it out.
  to.crystalSelect = from.crystalSelect;
  to.clockMode = from.clockMode;
  to.clockDivisor = from.clockDivisor;
  const auto clock = options::ModelClock(from);  // nothing for the external clock
  for (options::MiscItem& item : to.miscItems) {
    // With the external clock there is no clock to check, but StateModelClock still runs below.
    if (!clock) break;
    if (item.mode != options::kTypeInMode || !plat::EqualsNoCase(item.name, "SysFreq")) continue;
    const options::MiscSelection* range = options::SettledSelection(to, item);
    if (!range) break;
    const auto low = static_cast<std::uint32_t>(range->minimum), high = static_cast<std::uint32_t>(range->maximum);
    // A clock inside the range keeps the copied setting and lists nothing.
    if (*clock >= low && *clock <= high) break;
    if (const auto fit = options::ClockForRange(*clock, low, high)) {
      to.clockMode = fit->clockMode;
      to.crystalSelect = fit->crystalSelect;
      to.clockDivisor = fit->divisor;
    }
    // SysFreq is listed only when the clock the target now runs at differs from the source's, and
    // it lands after the body names because ListUntranslated has already run.
    if (options::ModelClock(to) != clock) Report().push_back(item.name);
    break;
  }
  // Writes the SysFreq the target's setting runs at, whether or not the setting changed.
  options::StateModelClock(to);
}

}  // namespace

bool ConversionAllowed(const std::string& folder, const std::string& source, const std::string& target) {
  // A source name holding a path separator could point outside the folder, so it is refused.
  if (source.empty() || source.find_first_of("/\\") != std::string::npos) return false;
  const auto path = plat::FindFixedName(folder, source + ".CFG");
  if (!path) return false;
  std::string plain;
  if (toolshared::DescrambleCfgToText(*path, plain) != toolshared::kCfgOk) {
    options::ShowMessage(kTextDecodeFail);
    return false;
  }
  std::FILE* f = fmemopen(plain.data(), plain.size(), "r");
  if (!f) {
    options::ShowMessage(kTextOpenDecoded);
    return false;
  }
  bool allowed = false;
  // An empty decoded text is never searched, and reading stops at the next line starting with '['.
  if (!plain.empty() && toolshared::FindCfgSection(f, "PROGRAM")) {
    char buffer[1024];
    while (!allowed && std::fgets(buffer, sizeof buffer, f)) {
      std::string_view line(buffer);
      if (Trim(line, " \t\r\n").starts_with('[')) break;
      const std::size_t comma = line.find(',');
      // Only lines whose text before the first comma is CONVERT, in any case, are read.
      if (comma == std::string_view::npos || !plat::EqualsNoCase(Trim(line.substr(0, comma), " \t"), "CONVERT"))
        continue;
      // "CONVERT, DST, ALSO ; comment" gives "DST, ALSO ; comment", then "DST, ALSO " after the
      // last ';' is cut.
      std::string rest = Trim(line.substr(comma + 1), " \t\r\n");
      if (const std::size_t semi = rest.rfind(';'); semi != std::string::npos) rest.resize(semi);
      // Each comma-separated piece is trimmed and compared without case with the target; the last
      // piece runs to the end of the text.
      for (std::size_t from = 0; from <= rest.size();) {
        const std::size_t next = std::min(rest.find(',', from), rest.size());
        if (plat::EqualsNoCase(Trim(std::string_view(rest).substr(from, next - from), " \t"), target)) allowed = true;
        from = next + 1;
      }
    }
  }
  std::fclose(f);
  return allowed;
}

int Convert(const std::string& folder, const std::string& sourceOpt, const std::string& targetOpt,
            const std::string& source, const std::string& target,
            const std::function<void(const std::vector<std::string>&)>& report) {
  // The shared lists are cleared before the allowance check, so a refused call leaves an empty
  // report list.
  Translated().clear();
  Report().clear();
  // A refused conversion returns before the option file is read, so a bad file gives no message.
  if (!ConversionAllowed(folder, source, target)) return kNotAllowed;
  OptionModel from;
  OptionModel to;
  const bool read = options::ReadOptionFile(from, source, sourceOpt) == 1;
  // A missing option file stays silent here; any other read error is reported at once, and the
  // result is still kNotLoaded below.
  if (!read && from.errorCode != options::kErrOpenOpt) options::ReportResult(from.errorCode);
  if (!options::LoadChipConfig(from, folder, source)) {
    options::ReportResult(from.errorCode);
    return kNotLoaded;
  }
  if (!options::LoadChipConfig(to, folder, target)) {
    options::ReportResult(to.errorCode);
    return kNotLoaded;
  }
  options::ExpandPins(from);
  options::ExpandPins(to);
  // The configurations are loaded first so that their errors are reported even when the option
  // file could not be read.
  if (!read) return kNotLoaded;
  options::MapOptionFile(from);
  options::InitSelections(from, true);
  for (const BodyOption& option : from.bodyOptions)
    if (option.kind != options::kInternalItem && option.kind != options::kNonDisplay) Translate(option, to);
  // Fallbacks and internal copies must see the translated choices, and the listing must see every
  // name recorded so far.
  CompleteTarget(to);
  ListUntranslated(to, source, target);
  CarryClock(from, to);
  options::StoreSelections(to);
  // More than the two opening lines means at least one item is listed.
  int result = Report().size() > 2 ? kSomeNotTranslated : kAllTranslated;
  // A refused write turns any result into kNotWritten and reports the writer's reason.
  if (!targetOpt.empty() && !options::WriteOptionFile(to, targetOpt)) {
    // A target that could not be written is never a success.
    options::ReportResult(to.errorCode, to.writeFailure);
    result = kNotWritten;
  }
  // The callback is called only when something is listed, whether or not the write succeeded.
  if (report && Report().size() > 2) report(Report());
  return result;
}

// Checks only one direction: every non-internal option of the first chip needs a same-named option
// in the second with as many selections, each described the same without case; options only in the
// second chip are not checked.
int CompareSelections(const std::string& folder, const std::string& first, const std::string& second) {
  Translated().clear();
  Report().clear();
  if (!ConversionAllowed(folder, first, second)) return kNotAllowed;
  OptionModel a;
  OptionModel b;
  if (!options::LoadChipConfig(a, folder, first)) {
    options::ReportResult(a.errorCode);
    return kNotLoaded;
  }
  if (!options::LoadChipConfig(b, folder, second)) {
    options::ReportResult(b.errorCode);
    return kNotLoaded;
  }
  options::ExpandPins(a);
  options::ExpandPins(b);
  for (const BodyOption& option : a.bodyOptions) {
    if (option.kind == options::kInternalItem) continue;
    const BodyOption* other = options::FindBodyOption(b, option.name);
    if (!other || other->selections.size() != option.selections.size()) return kSomeNotTranslated;
    for (const auto& s : option.selections) {
      bool found = false;
      // Descriptions compare without case but with blanks, unlike the blank-free matching used by
      // Convert.
      for (const auto& t : other->selections) found |= plat::EqualsNoCase(s.description, t.description);
      if (!found) return kSomeNotTranslated;
    }
  }
  return kAllTranslated;
}

// The list survives until the next Convert or CompareSelections call clears it.
const std::vector<std::string>& ReportList() { return Report(); }

}  // namespace transom
