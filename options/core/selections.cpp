/*
 * Turns parsed options into per-pin entries and keeps each option's selected choice consistent
 * with the option bytes, dependencies and the clock. ExpandPins runs first: it splits each I/O
 * group into one option per mask bit, renames '%'-numbered names per pin and rebuilds the display
 * list. MapOptionFile checks loaded codes and reads the option text into the misc items.
 * InitSelections then evaluates dependencies, picks each body selection from loaded codes or the
 * stored index, settles misc items, computes values and fits internal options to their targets.
 * StoreSelections and ResyncOffset copy choices between positions and current option bytes.
 */
#include "selections.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "expressions.h"
#include "flavor.h"
#include "platform/text.h"
#include "texts.h"

namespace options {
namespace {

// The number after the first '%' of a name, or -1.
int PinStartOf(std::string_view name) {
  const std::size_t percent = name.find('%');
  // Only the first '%' is examined. If no digit follows it, the result is -1 even when a later '%'
  // has digits.
  if (percent == std::string_view::npos || percent + 1 >= name.size() || name[percent + 1] < '0' ||
      name[percent + 1] > '9')
    return -1;
  int n = 0;
  // Digits stop adding once n reaches 100000. Example: "P%12X" gives 12.
  for (std::size_t i = percent + 1; i < name.size() && name[i] >= '0' && name[i] <= '9' && n < 100000; ++i)
    n = n * 10 + (name[i] - '0');
  return n;
}

// Each '%' with its digits replaced by what `replacement` gives for its number.
template <typename F>
std::string ReplacePins(std::string_view text, F replacement) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' with no digit after it is copied unchanged.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      int n = 0;
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
        if (n < 100000) n = n * 10 + (text[j] - '0');
      out += replacement(n);
      // Set to the run's last digit, because the loop's ++i then moves past it.
      i = j - 1;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string RangeName(std::string_view name, int count) {
  // Example: "P%3" with count 4 gives "P3-6".
  return ReplacePins(name, [count](int n) { return std::to_string(n) + "-" + std::to_string(n + count - 1); });
}

std::uint16_t PinMask(int kind, int bit) {
  // An IO2 pin's mask covers its bit in both bytes: bit 2 gives 0x0404. IO gives 0x0004.
  return static_cast<std::uint16_t>((kind == kIo2Item ? 0x0101u : 0x0001u) << bit);
}

bool IsIo(int kind) { return kind == kIoItem || kind == kIo2Item; }

// The per-pin number: the k-th pin counts from the start (one character), or
// in the older build the start plus the bit index (decimal).
int PinNumber(int start, int k, int bit) { return kTraits.pinNamesByBitIndex ? start + bit : start + k; }

// Rewrites a dependency for one pin: names that change take the pin, and a
// number compared with such a name moves to the pin's bit.
TokenList PinDependency(const TokenList& tokens, int pin, int bit) {
  TokenList out = tokens;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].kind != TokenKind::kString) continue;
    const std::string renamed = PinName(out[i].text, pin);
    // Only strings that contain a '%' followed by a digit change.
    if (renamed == out[i].text) continue;
    out[i].text = renamed;
    // Handles the name, operator, number pattern: the number moves to the pin's bit. Example:
    // "P%0" = 1 at bit 3 becomes 8.
    if (i + 2 < out.size() && out[i + 2].IsNumber())
      out[i + 2].value = static_cast<std::int32_t>(static_cast<std::uint32_t>(out[i + 2].value) << bit);
  }
  return out;
}

void ShowMapError(int textId) { ShowMessage(Text(textId)); }

// Every line of an option text block: length byte, characters.
std::vector<std::string> TextLines(const std::string& block) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t n = static_cast<unsigned char>(block[i]);
    // A lone zero length byte at the very end closes the block instead of making an empty line.
    if (n == 0 && i + 1 == block.size()) break;
    lines.push_back(block.substr(i + 1, n));
    i += 1 + n;
  }
  return lines;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Position of the enabled selection with this description among the enabled ones.
std::optional<std::int32_t> EnabledPosition(const MiscItem& item, std::string_view description) {
  std::int32_t position = 0;
  for (const MiscSelection& s : item.selections) {
    if (!s.enabled) continue;
    // Only enabled selections are counted, and descriptions are compared ignoring case.
    if (plat::EqualsNoCase(s.description, description)) return position;
    ++position;
  }
  return std::nullopt;
}

// The computed value of a selection: its value expression, or its code.
std::int32_t Computed(OptionModel& model, const OptionSelection& s) {
  return s.valueExpression.empty() ? static_cast<std::int32_t>(s.value) : EvalValue(model, s.valueExpression);
}

}  // namespace

std::string PinName(std::string_view pinTemplate, int pin) {
  return ReplacePins(pinTemplate, [pin](int) {
    // The same pin replaces every '%' run, whatever its own number. The single-character form is
    // why ExpandPins refuses groups that reach past pin 9.
    return kTraits.pinNamesByBitIndex ? std::to_string(pin) : std::string(1, static_cast<char>('0' + pin));
  });
}

std::int32_t PositionOf(const BodyOption& option, std::size_t index) {
  // The inverse of SelectedSelection's counting: I/O options count every selection, and others
  // count enabled ones, with -1 for a disabled selection.
  if (IsIo(option.kind)) return static_cast<std::int32_t>(index);
  if (!option.selections[index].enabled) return -1;
  std::int32_t position = 0;
  for (std::size_t i = 0; i < index; ++i)
    if (option.selections[i].enabled) ++position;
  return position;
}

void ExpandPins(OptionModel& model) {
  model.display.clear();
  for (std::size_t i = 0; i < model.miscItems.size(); ++i) {
    const MiscItem& item = model.miscItems[i];
    // Misc items come first in the display list, each indexing its misc item.
    model.display.push_back({item.name, item.description, item.mode, true, i});
  }
  std::vector<BodyOption> expanded;
  for (BodyOption& group : model.bodyOptions) {
    group.pinTemplate = group.name;
    group.pinStart = PinStartOf(group.name);
    // Pins are counted from the mask's low byte: 0x3C gives 4.
    group.pinCount = std::popcount(static_cast<unsigned>(group.mask & 0xFF));
    // Example: "P%2" over 4 pins gives "P2-5". pinTemplate keeps the original for per-pin names.
    if (group.pinStart >= 0) group.name = RangeName(group.pinTemplate, group.pinCount);
    if (!IsIo(group.kind)) {
      // Only non-I/O options are displayed whole; internal and non-display options are kept but
      // not listed.
      if (group.kind == kNonIoItem)
        model.display.push_back({group.name, group.description, group.kind, false, expanded.size()});
      expanded.push_back(std::move(group));
      continue;
    }
    const int start = std::max(group.pinStart, 0);
    if constexpr (!kTraits.pinNamesByBitIndex) {
      // Pin numbers are written as one character: a group that reaches past 9 is refused.
      if (group.pinStart >= 0 && start + group.pinCount - 1 > 9) {
        ShowMessage(Text(kTxtCfgFormat) + " " + group.pinTemplate);
        continue;
      }
    }
    int k = 0;
    // Only the low eight bits are walked. An IO2 pin also takes its high-byte bit through PinMask.
    for (int bit = 0; bit < 8; ++bit) {
      const std::uint16_t pinMask = PinMask(group.kind, bit);
      if ((group.mask & pinMask) == 0) continue;
      // Example: mask 0x0A (bits 1 and 3) with start 4 gives pins 4 and 5 when counted by k, or 5
      // and 7 when counted by bit.
      const int pin = PinNumber(start, k, bit);
      BodyOption one = group;
      one.mask = static_cast<std::uint16_t>(group.mask & pinMask);
      one.name = group.pinStart >= 0 ? PinName(group.pinTemplate, pin) : group.pinTemplate;
      for (OptionSelection& s : one.selections) {
        // Codes move to the pin's bit: code 1 at bit 3 becomes 8, matching the pin mask.
        s.value = static_cast<std::uint16_t>(s.value << bit);
        s.description = PinName(s.description, pin);
        for (Token& t : s.valueExpression)
          if (t.kind == TokenKind::kString) t.text = PinName(t.text, pin);
        s.dependency = PinDependency(s.dependency, pin, bit);
      }
      // One display entry per group carries the range name and indexes the group's first pin.
      if (k == 0) model.display.push_back({group.name, group.description, group.kind, false, expanded.size()});
      expanded.push_back(std::move(one));
      ++k;
    }
  }
  // Display indices were taken from `expanded`, so they refer to this new list.
  model.bodyOptions = std::move(expanded);

  for (EvChip& chip : model.evChips) {
    std::vector<EvOption> options;
    for (EvOption& group : chip.options) {
      group.pinStart = PinStartOf(group.name);
      group.pinCount = std::popcount(static_cast<unsigned>(group.mask & 0xFF));
      if (!IsIo(group.kind)) {
        options.push_back(std::move(group));
        continue;
      }
      const int start = std::max(group.pinStart, 0);
      if constexpr (!kTraits.pinNamesByBitIndex) {
        if (group.pinStart >= 0 && start + group.pinCount - 1 > 9) {
          ShowMessage(Text(kTxtCfgFormat) + " " + group.name);
          continue;
        }
      }
      int k = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const std::uint16_t pinMask = PinMask(group.kind, bit);
        if ((group.mask & pinMask) == 0) continue;
        EvOption one = group;
        one.mask = static_cast<std::uint16_t>(group.mask & pinMask);
        one.bitIndex = bit;
        // An EV option is renamed per pin but never to a range, and its bit index is recorded.
        if (group.pinStart >= 0) one.name = PinName(group.name, PinNumber(start, k, bit));
        for (EvCodePair& p : one.pairs) {
          p.evValue = static_cast<std::uint16_t>(p.evValue << bit);
          // Both codes of each pair are shifted, so TransferEvCodes compares and writes at the
          // pin's bit.
          p.mcuValue = static_cast<std::uint16_t>(p.mcuValue << bit);
        }
        options.push_back(std::move(one));
        ++k;
      }
    }
    chip.options = std::move(options);
  }
}

namespace {
void MapCodesAndText(OptionModel& model) {
  for (const BodyOption& option : model.bodyOptions) {
    if (option.kind == kInternalItem) continue;
    const std::uint16_t code = model.LoadedCode(option.offset, option.mask);
    bool found = false;
    // Every non-internal option's loaded code must match one of its selections. The first miss
    // stops the mapping before the text is read.
    for (const OptionSelection& s : option.selections) found |= s.value == code;
    if (!found) {
      ShowMapError(kTxtOptCodeNoMapSel);
      return;
    }
  }
  // Without a text block the clock falls back to external.
  if (!model.optionText) {
    model.clockDivisor = 0;
    model.crystalSelect = 0;
    model.clockMode = kClockExternal;
    model.sysFreqSource = kClockExternal;
    return;
  }
  for (const std::string& line : TextLines(*model.optionText)) {
    const std::size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    MiscItem* item = const_cast<MiscItem*>(FindMiscItem(model, name));
    if (!item) {
      // Lines before an unknown name have already been applied; the rest are not read.
      ShowMessage(FormatText(Text(kTxtUnrecognizedOption), {name}));
      return;
    }
    switch (item->mode) {
      case kTypeInMode:
        // A value that is no number (the external clock's word) keeps the default.
        if (!value.empty() && value[0] >= '0' && value[0] <= '9') item->value = DecimalValue(value);
        break;
      case kNonTypeInMode:
        // The position counts enabled selections, matching SelectedSelection for non-I/O items.
        if (const auto position = EnabledPosition(*item, value)) {
          item->selected = *position;
        } else {
          ShowMapError(kTxtOptCodeNoMap);
          return;
        }
        break;
      default:
        // Comma-separated descriptions are trimmed and looked up in turn, and the last one stays
        // selected: "A, B" selects B. An empty value makes one empty lookup.
        for (std::size_t from = 0; from <= value.size();) {
          const std::size_t comma = std::min(value.find(',', from), value.size());
          const auto position = EnabledPosition(*item, Trimmed(std::string_view(value).substr(from, comma - from)));
          if (!position) {
            ShowMapError(kTxtOptCodeNoMapSel);
            return;
          }
          item->selected = *position;
          // Moving past the value's end ends the loop.
          from = comma + 1;
        }
        break;
    }
  }
}

}  // namespace

void MapOptionFile(OptionModel& model) {
  // The clock is stated only after the text has set SysFreq.
  MapCodesAndText(model);
  // A file whose SysFreq is not the clock its setting runs at (older builds
  // wrote such) states the clock the emulator is given.
  StateModelClock(model);
}

namespace {
void TakeFit(OptionModel& model, const std::optional<ClockFit>& fit) {
  if (!fit) {
    // This is the no-fit case; the divisor and crystal keep their old values.
    model.clockMode = kClockExternal;  // nothing reaches 0 Hz
    return;
  }
  model.clockDivisor = fit->divisor;
  model.crystalSelect = fit->crystalSelect;
  model.clockMode = fit->clockMode;
}

// A typed-in value that a change of selection leaves outside the new range
// takes the range's top. Values are unsigned thousandths.
void BringIntoRange(MiscItem& item, const MiscSelection& range) {
  const auto low = static_cast<std::uint32_t>(range.minimum), high = static_cast<std::uint32_t>(range.maximum);
  const auto value = static_cast<std::uint32_t>(item.value);
  // The comparison is unsigned. Example: range 1000-8000 with value 9000 gives 8000.
  if (item.mode == kTypeInMode && (value < low || value > high)) item.value = range.maximum;
}

// A system clock that a change of selection moved takes the clock its range
// comes nearest to, and the clock setting written beside it is that clock's,
// so the option text and the emulator's divisor name one clock.
void RefitMovedClock(OptionModel& model, MiscItem& item, std::int32_t before) {
  // Only a typed-in SysFreq whose value moved while the clock is not external is refitted.
  if (item.value == before || item.mode != kTypeInMode || !plat::EqualsNoCase(item.name, "SysFreq") ||
      model.clockMode == kClockExternal)
    return;
  const MiscSelection& range = item.selections[static_cast<std::size_t>(item.selected)];
  const auto fit = ClockForRange(static_cast<std::uint32_t>(item.value), static_cast<std::uint32_t>(range.minimum),
                                 static_cast<std::uint32_t>(range.maximum));
  // The value snaps to the frequency actually reached.
  if (fit) item.value = static_cast<std::int32_t>(fit->frequency);
  TakeFit(model, fit);
}
}  // namespace

void FitDefaultClock(OptionModel& model) {
  if (model.sysFreqSource == kClockExternal) {
    model.clockMode = kClockExternal;
    return;
  }
  // A body option named SysFreq takes precedence over misc items. Its selected description is read
  // as thousandths ("4.5" gives 4500), and without a selection the value is 0.
  if (const BodyOption* option = FindBodyOption(model, "SysFreq")) {
    const OptionSelection* s = SelectedSelection(*option);
    TakeFit(model, FitClock(s ? static_cast<std::uint32_t>(DecimalValue(s->description)) : 0));
    return;
  }
  for (MiscItem& item : model.miscItems) {
    if (!plat::EqualsNoCase(item.name, "SysFreq")) continue;
    const auto fit = FitClock(static_cast<std::uint32_t>(item.value));
    if (fit) item.value = static_cast<std::int32_t>(fit->frequency);
    TakeFit(model, fit);
  }
}

// The four passes must run in this order. Internal options read the computed values of the options
// they name, which the third pass fills.
void InitSelections(OptionModel& model, bool fromOptionFile) {
  for (BodyOption& option : model.bodyOptions) {
    if (option.selections.empty()) continue;
    for (OptionSelection& s : option.selections)
      if (!s.dependency.empty()) s.enabled = EvalDependency(model, s.dependency) != 0;
    std::size_t chosen = 0;
    bool have = false;
    if (fromOptionFile) {
      const std::uint16_t code = model.LoadedCode(option.offset, option.mask);
      // From a file, the first selection whose code equals the loaded code is chosen; otherwise
      // the stored index decides.
      for (std::size_t i = 0; i < option.selections.size() && !have; ++i) {
        if (option.selections[i].value != code) continue;
        chosen = i, have = true;
      }
    }
    if (!have) {
      const OptionSelection* s = SelectedSelection(option);
      // Never null here, because empty options were skipped.
      chosen = static_cast<std::size_t>(s - option.selections.data());
    }
    // A chosen selection that is not enabled gives way to the first enabled one.
    option.selected = option.selections[chosen].enabled ? PositionOf(option, chosen) : 0;
    bool anyEnabled = false;
    for (const OptionSelection& s : option.selections) anyEnabled |= s.enabled;
    // If every selection is disabled, the first is enabled so that position 0 resolves to it.
    if (!anyEnabled) option.selections.front().enabled = true;
    if (const OptionSelection* s = SelectedSelection(option)) model.WriteCode(option.offset, option.mask, s->value);
  }

  for (MiscItem& item : model.miscItems) {
    const MiscSelection* settled = SettledSelection(model, item);
    // True only when the stored index is itself enabled.
    const bool selectedEnabled = settled && settled - item.selections.data() == item.selected;
    // A value under a selection that stays enabled is kept as it stands, inside
    // its range or not: only the user's edit in the dialog changes it.
    // Otherwise each enabled selection in turn takes the item, the value into
    // its range, and the last one stays selected.
    if (!selectedEnabled) {
      const std::int32_t before = item.value;
      for (std::size_t i = 0; i < item.selections.size(); ++i) {
        if (!item.selections[i].enabled) continue;
        item.selected = static_cast<std::int32_t>(i);
        BringIntoRange(item, item.selections[i]);
      }
      // A refit needs the final selection to be enabled, because RefitMovedClock reads its range.
      if (item.selected >= 0 && static_cast<std::size_t>(item.selected) < item.selections.size() &&
          item.selections[static_cast<std::size_t>(item.selected)].enabled)
        RefitMovedClock(model, item, before);
    }
  }

  for (BodyOption& option : model.bodyOptions) {
    // Computes the value expression of the selected selection only, for the internal pass to read.
    if (option.kind == kInternalItem || option.selected < 0 || option.selections.empty()) continue;
    auto* s = const_cast<OptionSelection*>(SelectedSelection(option));
    if (!s->valueExpression.empty()) s->computed = EvalValue(model, s->valueExpression);
  }

  for (BodyOption& option : model.bodyOptions) {
    if (option.kind != kInternalItem) continue;
    std::int32_t target = option.internalValue;
    if (!option.description.empty()) {
      const BodyOption* named = FindBodyOption(model, option.description);
      const OptionSelection* s = named ? SelectedSelection(*named) : nullptr;
      // A description naming a body option targets that option's computed value. Any other
      // description is read as decimal thousandths.
      target = named ? (s ? s->computed : 0) : DecimalValue(option.description);
    }
    std::optional<std::size_t> best;
    std::uint64_t bestDistance = 0;
    for (std::size_t i = 0; i < option.selections.size(); ++i) {
      OptionSelection& s = option.selections[i];
      if (!s.enabled) continue;
      s.computed = Computed(model, s);
      const auto distance =
          static_cast<std::uint64_t>(std::llabs(static_cast<long long>(target) - static_cast<long long>(s.computed)));
      // Without a description only an exact match counts. With one, the nearest value wins and
      // ties go to the earlier selection: target 5000 over 4000 and 6000 picks 4000.
      if (option.description.empty()) {
        if (distance == 0 && !best) best = i;
      } else if (!best || distance < bestDistance) {
        best = i, bestDistance = distance;
      }
    }
    // With no candidate the option is -1 and the bytes stay as they are.
    option.selected = best ? PositionOf(option, *best) : -1;
    if (best) {
      model.WriteCode(option.offset, option.mask, option.selections[*best].value);
      // Other options at this offset may share the rewritten bits, so their positions are read
      // back.
      ResyncOffset(model, option.offset);
    }
  }
}

// Re-evaluates every dependency. Returns the selected selection when it is enabled, otherwise the
// last enabled one, or null when none is.
const MiscSelection* SettledSelection(OptionModel& model, MiscItem& item) {
  const MiscSelection* last = nullptr;
  for (MiscSelection& s : item.selections) {
    if (!s.dependency.empty()) s.enabled = EvalDependency(model, s.dependency) != 0;
    if (s.enabled) last = &s;
  }
  if (item.selected >= 0 && static_cast<std::size_t>(item.selected) < item.selections.size() &&
      item.selections[static_cast<std::size_t>(item.selected)].enabled)
    return &item.selections[static_cast<std::size_t>(item.selected)];
  return last;
}

void StoreSelections(OptionModel& model) {
  // Options are written in list order, so a later option wins over bits it shares with an earlier
  // one.
  for (const BodyOption& option : model.bodyOptions)
    if (const OptionSelection* s = SelectedSelection(option)) model.WriteCode(option.offset, option.mask, s->value);
}

void ResyncOffset(OptionModel& model, std::uint32_t offset) {
  for (BodyOption& option : model.bodyOptions) {
    if (option.offset != offset) continue;
    // Each option at this offset takes the first selection whose code matches the current bytes.
    // With no match it gets -1, and only non-internal options report it.
    const std::uint16_t code = model.CurrentCode(offset, option.mask);
    std::int32_t position = -1;
    for (std::size_t i = 0; i < option.selections.size() && position < 0; ++i)
      if (option.selections[i].value == code) position = PositionOf(option, i);
    if (position < 0 && option.kind != kInternalItem) ShowMapError(kTxtOptCodeNoMapSel);
    option.selected = position;
  }
}

}  // namespace options
