/*
 * Lays out persistent variables in EEPROM. Each declaration takes the address held in eepromNext_
 * and moves that counter on by its byte size. When it has an initializer, the value or brace list
 * is turned into low-byte-first bytes. Those bytes go to the catalog as ROM data and appear as a
 * comment line in the C output. Scalars must be decimal, character or float constants, and array
 * lists are checked against the dimensions before each value is written at its element's address.
 */
#include <algorithm>
#include <charconv>
#include <limits>

#include "catalog_bridge.h"
#include "number_text.h"
#include "parser.h"
#include "target_float.h"
#include "types.h"

namespace brisbc {

namespace {

// A declaration whose end passes these 256 bytes is reported.
constexpr std::int64_t kEepromSize = 256;
constexpr const char* kNotConstant = "Inital value of Persistent type variable must be constant!";
constexpr const char* kCountsNotMatched = "number of initializers not matched";

// Bytes per element; a float takes the target's float size, and any other type 0.
int ElementSizeOf(int type) {
  switch (type) {
    case kTypePersistentByte: case kTypePersistentShort: return 1;
    case kTypePersistentWord: case kTypePersistentInteger: return 2;
    case kTypePersistentLong: case kTypePersistentDword: return 4;
    case kTypePersistentFloat: return g_floatSize;
    default: return 0;
  }
}

// A product that would overflow becomes the largest value, so it still fails the space check
// instead of wrapping.
std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::int64_t>::max() : r;
}

// Elements covered by one group at this dimension level: for dimensions {2,3}, level 0 gives 6 and
// level 1 gives 3.
std::int64_t ElementCountOf(const CSymbol& symbol, std::size_t fromDimension) {
  std::int64_t count = 1;
  for (std::size_t i = fromDimension; i < symbol.dimensions.size(); ++i)
    count = SaturatingMultiply(count, symbol.dimensions[i]);
  return count;
}

// A folded integer constant is written in decimal.
bool IsDecimalText(std::string_view text) {
  // Empty text and a lone "-" are not decimal.
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool IsFloatText(std::string_view text) {
  double value;
  // A leading "+" is skipped before from_chars reads the text.
  const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  const auto r = std::from_chars(first, last, value, std::chars_format::general);
  // The whole text must be read, so "1.5f" or a name fails.
  return first != last && r.ptr == last;
}

// Low byte first, higher bytes dropped: 0x1234 with size 2 gives 34 12, and -1 with size 1 gives
// FF.
std::vector<std::uint8_t> LowBytes(std::int64_t value, int size) {
  std::vector<std::uint8_t> bytes;
  const auto v = static_cast<std::uint64_t>(value);
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  return bytes;
}

}  // namespace

// The EEPROM storage of a persistent variable: its address, and its initial
// data for the catalog's ROM-data list.
void CParser::DeclarePersistent(const DeclaratorItem& item, CSymbol& symbol) {
  const int type = NormaliseType(symbol.type);
  // The variable starts at the counter's old value.
  symbol.eepromAddress = eepromNext_;
  symbol.elementSize = ElementSizeOf(type);
  // A bound below 0 would give the array no room and lay the next variable over it.
  if (item.elementCount < 1) return ReportSemanticError("Array count is out of range (1..100).");
  const std::int64_t bytes = SaturatingMultiply(item.elementCount, symbol.elementSize);
  // The counter is clamped at int's maximum instead of overflowing; for example, at 250 an 8-byte
  // Long array ends at 258 and is reported.
  const std::int64_t room = std::numeric_limits<int>::max() - eepromNext_;
  eepromNext_ = bytes > room ? std::numeric_limits<int>::max() : eepromNext_ + static_cast<int>(bytes);
  if (eepromNext_ > kEepromSize) return ReportSemanticError("EEROM-space limit exceeded!");
  // Without an initializer only the room is reserved.
  if (item.initText.empty()) return;
  if (item.dimensionCount > 0)
    WritePersistentArray(symbol);
  else
    WritePersistentScalar(item, symbol);
}

void CParser::WritePersistentScalar(const DeclaratorItem& item, const CSymbol& symbol) {
  if (item.initKind == kInitOther) return ReportSemanticError(kNotConstant);
  std::string text = item.initText;
  std::vector<std::uint8_t> bytes;
  if (NormaliseType(symbol.type) == kTypePersistentFloat) {
    int unused;
    if (item.initKind == kInitNamedConstant) text = ConstantStringLength(text, unused);
    // A constant that C knows only by its name has no value here.
    if (!IsFloatText(text)) return ReportSemanticError(kNotConstant);
    std::uint8_t out[4] = {};
    ConvertFloatLiteral(text, out);
    // Only the first elementSize bytes of the converted value are kept.
    bytes.assign(out, out + symbol.elementSize);
  } else if (!text.empty() && text[0] == '\'') {
    // A text that opens with a quote is a character constant.
    bytes = LowBytes(ConstantTextValue(text), symbol.elementSize);
  } else {
    if (!IsDecimalText(text)) return ReportSemanticError(kNotConstant);
    bytes = LowBytes(ParseIntegerText(text), symbol.elementSize);
  }
  WriteRomBytes(symbol.eepromAddress, bytes);
}

void CParser::WritePersistentArray(const CSymbol& symbol) {
  // An initialized array with no brace list is reported as a count mismatch.
  if (initializerGroups_.empty()) return ReportSemanticError(kCountsNotMatched);
  const InitializerGroup& last = initializerGroups_.back();
  // A flat list must hold one value per element: dimensions {2,3} need 6 values, and floats are
  // counted in floatValues.
  if (last.groups.empty()) {
    const std::size_t values = IsFloatType(symbol.type) ? last.floatValues.size() : last.values.size();
    if (static_cast<std::int64_t>(values) != ElementCountOf(symbol, 0)) ReportSemanticError(kCountsNotMatched);
  }
  // Values are written only when the nested counts pass.
  if (CheckInitializerCounts(initializerGroups_, symbol, 0)) EmitRomInitialiser(initializerGroups_, symbol, 0);
}

// Every value of the brace list at its element's address, row by row.
void CParser::EmitRomInitialiser(const std::vector<InitializerGroup>& groups, const CSymbol& symbol,
                                 std::size_t level, std::int64_t firstIndex) {
  const std::int64_t cover = ElementCountOf(symbol, level);
  const bool floats = IsFloatType(symbol.type);
  for (std::size_t j = 0; j < groups.size(); ++j) {
    const InitializerGroup& group = groups[j];
    // Group j starts cover elements past its parent's first index: with {2,3}, inner group 1
    // starts at 3, so its value 2 lands at element 5.
    const std::int64_t start = firstIndex + static_cast<std::int64_t>(j) * cover;
    if (!group.groups.empty()) {
      EmitRomInitialiser(group.groups, symbol, level + 1, start);
      continue;
    }
    const std::size_t count = floats ? group.floatValues.size() : group.values.size();
    for (std::size_t k = 0; k < count; ++k) {
      std::vector<std::uint8_t> bytes;
      if (floats) {
        std::uint8_t out[4] = {};
        // A float value is formatted as text and goes through the same conversion as a scalar
        // literal.
        ConvertFloatLiteral(FormatFloat6(group.floatValues[k]), out);
        bytes.assign(out, out + symbol.elementSize);
      } else {
        bytes = LowBytes(group.values[k], symbol.elementSize);
      }
      WriteRomBytes(symbol.eepromAddress + (start + static_cast<std::int64_t>(k)) * symbol.elementSize, bytes);
    }
  }
}

// One block of EEPROM bytes to the catalog, and its trace in the C file.
void CParser::WriteRomBytes(std::int64_t address, const std::vector<std::uint8_t>& bytes) {
  // The reading ahead of the directives leaves the catalog's lists to the parse.
  if (!readingAhead_)
    catalog::WriteROMData(static_cast<std::uint8_t>(address & 0xFF), bytes.data(),
                          static_cast<std::uint8_t>(bytes.size()));
  // The trace is written even while reading ahead: the address in decimal, then each byte as two
  // upper-case hex digits and a blank, so 0x34 0x12 gives "34 12 ".
  std::string hex;
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
    hex += ' ';
  }
  code_->EmitLine("//WriteROMData(" + std::to_string(address) + "," + hex + "," + std::to_string(bytes.size()) + ");",
                  true, lastToken_->line);
}

}  // namespace brisbc
