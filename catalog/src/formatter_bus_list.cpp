#include "catalog/formatter_bus_list.h"

#include "catalog/expand_template.h"
#include "catalog/expansion_support.h"
#include "catalog/wide_text.h"
#include "expansion_text.h"

namespace catalog {
namespace {

// What a statement's items are expanded with.
struct StatementKind {
  bool input = false;
  bool i2c = false;
  const std::vector<EntryRecord>* entries = nullptr;  // null: not a bus statement
};

StatementKind KindOf(const CModule& system, std::u16string_view statement) {
  if (EqualsNoCase(statement, u"SERIN")) return {true, false, &system.serInFunctions};
  if (EqualsNoCase(statement, u"SEROUT")) return {false, false, &system.serOutFunctions};
  if (EqualsNoCase(statement, u"I2CIN")) return {true, true, &system.i2cInFunctions};
  if (EqualsNoCase(statement, u"I2COUT")) return {false, true, &system.i2cOutFunctions};
  return {};
}

struct Item {
  std::u16string item;
  bool quoted = false;
  std::u16string count;    // after the first backslash
  std::u16string operand;  // of a "%SKIP" or "%REP" item
};

Item TakeApart(std::u16string_view raw) {
  Item parts;
  parts.item = Trim(raw);
  parts.quoted = !parts.item.empty() && parts.item.front() == u'"';
  // The count follows the first backslash outside a literal: one inside is
  // one of its characters (escaped in the C text).
  const std::vector<std::u16string> pieces = SplitText(parts.item, CListOptions(u'\\'));
  if (pieces.size() > 1) {
    parts.count = parts.item.substr(pieces.front().size() + 1);
    parts.item = Trim(pieces.front());
  }
  if (const auto space = parts.item.find(u' '); space != std::u16string::npos) {
    const std::u16string_view word = std::u16string_view(parts.item).substr(0, space);
    if (EqualsNoCase(word, u"%SKIP") || EqualsNoCase(word, u"%REP")) {
      parts.operand = parts.item.substr(space + 1);
      parts.item.resize(space);
    }
  }
  return parts;
}

bool IsIntegerKind(std::int32_t t) { return t >= 0 && t <= 5; }

bool SlotApplies(const FormatterSlot& slot, std::int32_t t) {
  return (slot.typeCode == 5 && IsIntegerKind(t)) || (slot.typeCode == 10 && t == 6) || t == 10;
}

bool PassesTypeFilter(std::int32_t t, std::u16string_view key) {
  if (t == 10 && !EqualsNoCase(key, u"ARRAY")) return false;
  if (IsIntegerKind(t) && !EqualsNoCase(key, u"INT")) return false;
  if (t == 6 && !EqualsNoCase(key, u"STRING")) return false;
  return true;
}

std::u16string CountOrZero(const std::u16string& count) { return count.empty() ? u"0" : count; }

// "%FLAG%" of a formatter whose slot takes a count.
std::u16string SlotCount(const FormatterSlot& slot, const Item& item) {
  return !slot.countSpec.empty() && !item.count.empty() ? item.count : u"0";
}

// "%FLAG1%" to "%FLAG3%" of an I2CIN string or array: the count's
// backslash-separated parts.
void FillI2CInCounts(std::u16string& text, const std::u16string& count) {
  const std::vector<std::u16string> parts = SplitText(count, CListOptions(u'\\'));
  for (std::size_t i = 0; i < 3; ++i) {
    const std::u16string token = u"%FLAG" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u"%";
    const std::u16string value = i < parts.size() ? parts[i] : parts.size() >= 2 ? u"1" : u"0";
    ReplaceAll(text, token, value);
  }
}

// The expansion of one item under way.
struct ItemScan {
  std::u16string tmpl;
  bool produced = false;  // a formatter function took the item
  std::u16string marker;  // set: the whole expansion ends with it
};

// The entry gives the item its expansion.
void Take(const EntryRecord& entry, ItemScan& scan) {
  scan.tmpl = FieldToWide(entry.text);
  scan.produced = true;
}

// A "%SKIP" or "%REP" item fills the entry with its operand; false (and the
// marker set) when the operand is missing.
bool TakeOperand(const EntryRecord& entry, const Item& item, std::u16string_view missing, ItemScan& scan) {
  if (item.operand.empty()) {
    scan.marker = missing;
    return false;
  }
  Take(entry, scan);
  ReplaceAll(scan.tmpl, u"%DATA1%", item.operand);
  return true;
}

void InputScan(const StatementKind& kind, const Item& item, const FormatterSlot& slot, std::int32_t t,
               ItemScan& scan) {
  for (const EntryRecord& entry : *kind.entries) {
    const std::u16string key = FieldToWide(entry.name);
    if (item.quoted && EqualsNoCase(slot.typeName, u"STRING") && EqualsNoCase(key, u"INT")) {
      scan.marker = kMarkIncorrectArg;  // a literal cannot receive a value
      return;
    }
    if (EqualsNoCase(key, u"%SKIP")) {
      // The last "%SKIP" entry gives a skip item its expansion.
      if (EqualsNoCase(item.item, u"%SKIP") && !TakeOperand(entry, item, kMarkIncorrectSkipArg, scan)) return;
      continue;
    }
    if (!EqualsNoCase(key, slot.typeName) || EqualsNoCase(item.item, u"%SKIP") || !PassesTypeFilter(t, key)) continue;
    Take(entry, scan);
    ReplaceAll(scan.tmpl, u"%DATA1%", item.item);
    if (EqualsNoCase(key, u"STRING") || EqualsNoCase(key, u"ARRAY")) {
      if (kind.i2c) FillI2CInCounts(scan.tmpl, item.count);
      else ReplaceAll(scan.tmpl, u"%FLAG%", CountOrZero(item.count));
    } else {
      ReplaceAll(scan.tmpl, u"%FLAG%", SlotCount(slot, item));
    }
    return;
  }
}

void OutputScan(const StatementKind& kind, const Item& item, const FormatterSlot& slot, std::int32_t t,
                ItemScan& scan, std::u16string& output) {
  for (const EntryRecord& entry : *kind.entries) {
    const std::u16string key = FieldToWide(entry.name);
    if (item.quoted && EqualsNoCase(slot.typeName, u"STRING") && EqualsNoCase(key, u"INT")) {
      // A string literal goes out one character at a time.
      const std::u16string characters = LiteralCharacters(item.item);
      const std::u16string literal = kind.i2c ? Trim(characters, u" ") : characters;
      for (char16_t c : literal) {
        std::u16string text = FieldToWide(entry.text);
        ReplaceAll(text, u"%DATA1%", CharConstant(c));
        ReplaceAll(text, u"%FLAG%", u"0");
        output += text;
      }
      scan.tmpl.clear();
      scan.produced = true;
      return;
    }
    if (EqualsNoCase(key, u"%REP") && IsIntegerKind(t)) {
      if (EqualsNoCase(item.item, u"%REP")) {
        if (!TakeOperand(entry, item, kMarkIncorrectRepArg, scan)) return;
        ReplaceAll(scan.tmpl, u"%FLAG%", CountOrZero(item.count));
      }
      continue;
    }
    if (!EqualsNoCase(key, slot.typeName) || EqualsNoCase(item.item, u"%REP") || !PassesTypeFilter(t, key)) continue;
    if (StartsWithNoCase(item.item, u"%REP")) {
      if (!TakeOperand(entry, item, kMarkIncorrectRepArg, scan)) return;
    } else {
      Take(entry, scan);
      ReplaceAll(scan.tmpl, u"%DATA1%", item.item);
    }
    ReplaceAll(scan.tmpl, u"%FLAG%", SlotCount(slot, item));
    return;
  }
}

// SERIN, SEROUT, I2CIN and I2COUT share one frame; the statement name
// selects the functions and the count rules.
std::u16string ExpandBusFormatters(const std::vector<BusCallDef>& defs, const CModule& system, int typeIndex,
                                   std::u16string_view statement, std::u16string_view argument,
                                   const std::int32_t* typeList) {
  if (std::u16string marker = CheckBracketArgument(argument); !marker.empty()) return marker;
  const StatementKind kind = KindOf(system, statement);
  std::u16string output;
  for (const BusCallDef& def : defs) {
    if (!EqualsNoCase(def.name, statement)) continue;
    std::u16string list = Trim(argument, u" \t[");
    if (!list.empty() && list.back() == u']') list.pop_back();
    for (const std::u16string& raw : SplitListItems(list)) {
      if (raw.empty()) continue;  // repeated and trailing commas add no item
      const Item item = TakeApart(raw);
      const std::int32_t t = ArgumentType(typeList, typeIndex);
      ItemScan scan;
      for (const FormatterSlot& slot : def.formatters) {
        if (slot.typeCode == 0) break;
        if (!SlotApplies(slot, t) || !kind.entries) continue;
        if (kind.input) InputScan(kind, item, slot, t, scan);
        else OutputScan(kind, item, slot, t, scan, output);
        if (!scan.marker.empty()) return scan.marker;
      }
      if (!scan.produced) return std::u16string(kMarkIncorrectArg);
      output += scan.tmpl;
      ++typeIndex;
    }
  }
  return output;
}

}  // namespace

std::u16string ExpandSerialFormatters(const std::vector<BusCallDef>& defs, const CModule& system, int typeIndex,
                                      std::u16string_view statement, std::u16string_view argument,
                                      const std::int32_t* typeList) {
  return ExpandBusFormatters(defs, system, typeIndex, statement, argument, typeList);
}

std::u16string ExpandI2CFormatters(const std::vector<BusCallDef>& defs, const CModule& system, int typeIndex,
                                   std::u16string_view statement, std::u16string_view argument,
                                   const std::int32_t* typeList) {
  return ExpandBusFormatters(defs, system, typeIndex, statement, argument, typeList);
}

}  // namespace catalog
