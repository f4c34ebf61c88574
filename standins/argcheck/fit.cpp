/*
 * Decides whether one parsed argument fits one definition item. Plain values and choices look only
 * at the argument's single item. A formatter list passes each item of a bracketed group to
 * EntryForItem, which picks the serving entry, and then compares the item's backslash count with
 * that entry's limit. Type names are compared without case against TagName, so a lower-case
 * definition still matches.
 */
#include "fit.h"

#include "platform/text.h"

namespace argcheck {
namespace {

std::string_view TagName(Tag tag) {
  switch (tag) {
    case Tag::kInt: return "INT";
    case Tag::kFloat: return "FLOAT";
    case Tag::kString: return "STRING";
    case Tag::kArray: return "ARRAY";
    case Tag::kLabel: return "LABEL";
  }
  return "";
}

// STRING and ARRAY are left out, so they never fit a plain value.
bool IsValueTag(Tag tag) { return tag == Tag::kInt || tag == Tag::kFloat || tag == Tag::kLabel; }

// A string constant also goes through an INT entry, one character at a time.
bool TagFitsType(const TypeItem& item, std::string_view type) {
  return plat::EqualsNoCase(type, TagName(item.tag)) ||
         (item.tag == Tag::kString && item.constant && plat::EqualsNoCase(type, "INT"));
}

// The entry that serves an item: its %-formatter's, else its own type's first.
const FormatterEntry* EntryForItem(const TypeItem& item, const std::vector<FormatterEntry>& entries) {
  // An item with "?" finds no entry, so it never fits a formatter list.
  if (item.question) return nullptr;
  if (!item.formatter.empty()) {
    for (const FormatterEntry& entry : entries) {
      if (plat::EqualsNoCase(entry.name, item.formatter)) {
        // The first entry with the formatter's name decides. "%REP INT" takes "%REP INT*" but
        // refuses "%REP STRING*".
        return entry.operand.empty() || TagFitsType(item, entry.operand) ? &entry : nullptr;
      }
    }
    // A formatter that the list does not name fits nothing.
    return nullptr;
  }
  const FormatterEntry* fallback = nullptr;
  for (const FormatterEntry& entry : entries) {
    // %-entries serve only items that name their formatter.
    if (entry.name.starts_with('%')) continue;
    // An exact type match wins over an earlier INT entry that merely accepts a string constant. So
    // a STRING constant against "[INT # STRING {\LEN}]" gets the STRING entry and its limit of 1.
    if (plat::EqualsNoCase(entry.name, TagName(item.tag))) return &entry;
    if (!fallback && TagFitsType(item, entry.name)) fallback = &entry;
  }
  return fallback;
}

bool GroupFitsFormatterList(const Argument& group, const DefinitionItem& list) {
  for (const TypeItem& item : group.items) {
    const FormatterEntry* entry = EntryForItem(item, list.entries);
    if (!entry || item.backslashCount > entry->backslashLimit) return false;
  }
  return true;
}

}  // namespace

bool ArgumentFits(const Argument& argument, const DefinitionItem& item) {
  switch (item.kind) {
    case DefinitionItem::Kind::kValue: {
      if (argument.bracketed) return false;
      // A plain argument always has exactly one item, as ReadArgument builds it.
      const TypeItem& value = argument.items.front();
      return IsValueTag(value.tag) && value.backslashCount <= item.backslashLimit;
    }
    case DefinitionItem::Kind::kChoice: {
      // A bracketed group fits a choice whatever items it holds.
      if (argument.bracketed) return true;
      const TypeItem& value = argument.items.front();
      return value.tag == Tag::kInt && value.backslashCount == 0;
    }
    case DefinitionItem::Kind::kFormatterList:
      // Only a bracketed group can fit a formatter list, so a plain value against "[INT]" misfits.
      return argument.bracketed && GroupFitsFormatterList(argument, item);
  }
  return false;
}

}  // namespace argcheck
