/*
 * Turns the argument definitions of the System module into parsed call definitions. Entries whose
 * names start with the bus prefix become BusCallDef records of parameter slots and bracketed
 * formatter lists; the rest become SystemParamDef records, with choice lists kept apart from plain
 * parameters. Each entry's text is upper-cased and split at commas, honouring double quotes,
 * before its items are examined. Both public parsers stop at the first failing entry and discard
 * everything gathered, so a caller gets all definitions or none.
 */
#include "catalog/call_definitions.h"

#include "catalog/result_codes.h"
#include "catalog/wide_text.h"
#include "expansion_text.h"

namespace catalog {
namespace {

// Only ASCII letters change; every other unit is kept, so definition words compare in upper case.
std::u16string UpperAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

// INT and STRING give the same codes as SystemTypeId; ARRAY is known only to bus lists and FLOAT
// only to System lists; any other word gives -1.
std::int32_t BusTypeCode(std::u16string_view word) {
  if (EqualsNoCase(word, u"INT")) return 5;
  if (EqualsNoCase(word, u"STRING")) return 10;
  if (EqualsNoCase(word, u"ARRAY")) return 11;
  return -1;
}

std::int32_t SystemTypeId(std::u16string_view word) {
  if (EqualsNoCase(word, u"INT")) return 5;
  if (EqualsNoCase(word, u"STRING")) return 10;
  if (EqualsNoCase(word, u"FLOAT")) return 8;
  return -1;
}

// One piece of a bracketed formatter list, such as "STRING {\LEN}" or "%REP INT".
FormatterSlot ParseFormatterPiece(std::u16string_view piece, BusFamily family) {
  FormatterSlot slot;
  const std::u16string t = Trim(piece);
  const auto space = t.find(u' ');
  slot.typeName = Trim(std::u16string_view(t).substr(0, space));
  if (const auto brace = t.find(u'{'); brace != std::u16string::npos) {
    // I2C counts are written with backslashes and serial counts with bars, so each family strips
    // its own marker: "STRING {\LEN}" on I2C gives typeName "STRING", countSpec "LEN", braced 1,
    // typeCode 10.
    const std::u16string_view strip = family == BusFamily::kI2C ? u"{\\ }\t" : u"{| }\t";
    slot.countSpec = Trim(std::u16string_view(t).substr(brace), strip);
    slot.braced = 1;
  } else if (space != std::u16string::npos) {
    slot.countSpec = Trim(std::u16string_view(t).substr(space + 1));
  }
  slot.filled = 1;
  // For a count word the type comes from the count instead: "%REP INT" on I2C gives typeName
  // "%REP", countSpec "INT" and typeCode 5; serial lists use "%SKIP%" for this.
  const bool countNamesType = family == BusFamily::kI2C
                                  ? EqualsNoCase(slot.typeName, u"%SKIP") || EqualsNoCase(slot.typeName, u"%REP")
                                  : EqualsNoCase(slot.typeName, u"%SKIP%");
  slot.typeCode = BusTypeCode(countNamesType ? slot.countSpec : slot.typeName);
  return slot;
}

// A parameter item such as "PIN" or "{ADDR{FLAG}}".
BusParamSlot ParseBusParam(std::u16string_view item) {
  BusParamSlot slot;
  slot.isDefined = 1;
  if (Holds(item, u'{') && Holds(item, u'}')) {
    // "{ADDR{FLAG}}" loses its outer braces and blanks; "ADDR" before the inner brace becomes
    // paramName and "FLAG" after it the flag spec. A plain item such as "PIN" is marked isPlain
    // and gets type code -1.
    const std::u16string inner = TrimEnds(item, u"\t {", u"\t }");
    if (const auto brace = inner.find(u'{'); brace != std::u16string::npos) {
      slot.paramName = Trim(std::u16string_view(inner).substr(0, brace));
      const auto flag = inner.find_first_not_of(u'{', brace);
      slot.flagSpec = flag == std::u16string::npos ? std::u16string() : inner.substr(flag);
      slot.hasFlagSpec = 1;
    } else {
      slot.paramName = Trim(inner);
    }
  } else {
    slot.paramName = Trim(item);
    slot.isPlain = 1;
  }
  slot.paramTypeCode = BusTypeCode(slot.paramName);
  return slot;
}

std::uint32_t ParseBusCallDef(const EntryRecord& entry, BusFamily family, BusCallDef& def) {
  def.name = FieldToWide(entry.name);
  const auto items = SplitItems(UpperAscii(FieldToWide(entry.text)), u',', u'"');
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::u16string& item = items[i];
    if (IsBracketed(item)) {
      // Pieces of a bracketed item are separated by "#"; each bracketed item fills the formatter
      // slots from slot 0 on.
      const auto pieces = SplitItems(TrimEnds(item, u"\t [", u"\t ]"), u'#', u'"');
      if (pieces.size() > kCallDefSlots) return kNoPeripheralName;
      for (std::size_t j = 0; j < pieces.size(); ++j) def.formatters[j] = ParseFormatterPiece(pieces[j], family);
      continue;
    }
    // A parameter is stored at its position in the whole item list, not at plainParamCount; more
    // items than kCallDefSlots give 2014.
    if (i >= kCallDefSlots) return kNoPeripheralName;
    def.params[i] = ParseBusParam(item);
    ++def.plainParamCount;
  }
  return kResultOk;
}

// A braced item such as "{ADDR{\W\B}}": the type word and the size letters.
std::uint32_t ParseBracedSystemItem(std::u16string_view item, SystemParamDef& rec) {
  const std::u16string inner = TrimEnds(item, u"\t {", u"\t }");
  if (const auto brace = inner.find(u'{'); brace != std::u16string::npos) {
    rec.typeWord = inner.substr(0, brace);
    rec.hasSizeSuffix = 1;
  } else {
    rec.typeWord = inner;
  }
  rec.isBare = 0;
  std::size_t letters = 0;
  // Each backslash followed by a character yields one size letter: "{ADDR{\W\B}}" gives typeWord
  // "ADDR" and letters W and B. A backslash in the last place is ignored, and more letters than
  // kSizeLetterPlaces give 2014.
  for (std::size_t i = 0; i + 1 < inner.size(); ++i) {
    if (inner[i] != u'\\') continue;
    if (letters == kSizeLetterPlaces) return kNoPeripheralName;
    rec.sizeLetters[letters++] = static_cast<char>(UpperAscii(std::u16string(1, inner[i + 1]))[0] & 0xFF);
  }
  return kResultOk;
}

// The counter comes from the caller and is never reset here, so argNumber counts items across all
// System entries in order, not within one function.
std::uint32_t ParseSystemEntry(const EntryRecord& entry, std::int32_t& counter, SystemParamLists& lists) {
  const std::u16string name = FieldToWide(entry.name);
  for (const std::u16string& item : SplitItems(UpperAscii(FieldToWide(entry.text)), u',', u'"')) {
    ++counter;
    if (Holds(item, u'[')) {
      // "[INT|STRING]" adds two choice records with typeIds 5 and 10, then one placeholder in
      // params, so params keeps one record per argument; a choice with an inner space gives 2027.
      for (const std::u16string& choice : SplitItems(TrimEnds(item, u"\t [", u"\t ]"), u'|', u'"')) {
        SystemParamDef rec;
        rec.name = name;
        rec.typeWord = Trim(choice, u" ");
        if (Holds(rec.typeWord, u' ')) return kChoiceHasSpace;
        rec.typeId = SystemTypeId(rec.typeWord);
        rec.fromChoice = 1;
        lists.choices.push_back(std::move(rec));
      }
      SystemParamDef placeholder;
      placeholder.fromChoice = 1;
      placeholder.argNumber = counter;
      placeholder.function = name;
      lists.params.push_back(std::move(placeholder));
      continue;
    }
    SystemParamDef rec;
    rec.name = name;
    rec.function = name;
    rec.argNumber = counter;
    rec.isBare = 1;
    if (Holds(item, u'{')) {
      if (const auto code = ParseBracedSystemItem(item, rec); code != kResultOk) return code;
    } else {
      rec.typeWord = item;
    }
    rec.typeId = SystemTypeId(rec.typeWord);
    lists.params.push_back(std::move(rec));
  }
  return kResultOk;
}

// Entries with these prefixes are bus definitions and are left to ParseBusCallDefs.
bool IsBusEntry(std::u16string_view name) {
  return StartsWithNoCase(name, u"I2C") || StartsWithNoCase(name, u"SEROUT") || StartsWithNoCase(name, u"SERIN");
}

}  // namespace

std::uint32_t ParseBusCallDefs(const CModule& system, BusFamily family, std::vector<BusCallDef>& defs) {
  const std::u16string_view prefix = family == BusFamily::kI2C ? u"I2C" : u"SER";
  for (const EntryRecord& entry : system.argDefines) {
    if (!StartsWithNoCase(FieldToWide(entry.name), prefix)) continue;
    BusCallDef def;
    if (const auto code = ParseBusCallDef(entry, family, def); code != kResultOk) {
      // The whole vector is cleared on failure, including any definitions the caller had in it
      // beforehand.
      defs.clear();
      return code;
    }
    defs.push_back(std::move(def));
  }
  return kResultOk;
}

std::uint32_t ParseSystemParamDefs(const CModule& system, SystemParamLists& lists) {
  std::int32_t counter = 0;
  for (const EntryRecord& entry : system.argDefines) {
    if (IsBusEntry(FieldToWide(entry.name))) continue;
    if (const auto code = ParseSystemEntry(entry, counter, lists); code != kResultOk) {
      // The lists are emptied on failure; each call starts numbering arguments from 0.
      lists = {};
      return code;
    }
  }
  return kResultOk;
}

}  // namespace catalog
