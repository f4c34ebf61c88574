/*
 * Answers questions about the type codes: which code a type name gives, which names C reserves,
 * and, through a table indexed by the normalised code, the BASIC name, C name, value range and
 * element size of each type. Callers check constants against those ranges and turn literals into
 * target text: float literals into target float bytes, string literals into padded C initializers,
 * character literals into C character constants. SplitArgumentItems splits a comma list at its top
 * level; MergeListItems fills a pattern's items from a value list through it. The lookups only
 * read constant tables, and no function relies on another having been called first.
 */
#include "types.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "number_text.h"
#include "platform/text.h"
#include "target_float.h"

namespace brisbc {

// The lookup ignores case and goes through the names in order; "char" gives the same code as
// "short", and any other name gives kUndefined (0).
int TypeCodeOfName(std::string_view name) {
  struct Named {
    const char* name;
    int code;
  };
  static constexpr Named kNames[] = {
      {"integer", kTypeInteger}, {"boolean", kTypeBoolean}, {"bit", kTypeBit},
      {"short", kTypeShort},     {"char", kTypeShort},      {"byte", kTypeByte},
      {"word", kTypeWord},       {"dword", kTypeDword},     {"long", kTypeLong},
      {"float", kTypeFloat},     {"string", kTypeString},
  };
  for (const Named& n : kNames)
    if (plat::EqualsNoCase(name, n.name)) return n.code;
  return kUndefined;
}

}  // namespace brisbc

namespace brisbc {

// IsCKeyword asks this set; its thirteen words are apart from IsWordOfC's twenty.
constexpr WordSet<13> kCKeywords(std::array<std::string_view, 13>{
    "auto", "default", "int", "short", "signed", "static", "switch", "typedef",
    "unsigned", "double", "register", "break", "continue"});

bool IsWordOfC(std::string_view name) {
  static constexpr WordSet kWords(std::array<std::string_view, 20>{
      "char", "float", "long", "void", "volatile", "while", "sizeof", "inline", "restrict",
      "goto", "case", "else", "enum", "const", "return", "for", "do", "if",
      // words of the C dialect that the C compiler reads
      "asm", "typeof"});
  return kWords.Holds(name);
}

// Only "main" is compared without regard to case here; the words of C go through the set's own
// Holds.
bool IsTargetName(std::string_view name) { return IsWordOfC(name) || plat::EqualsNoCase(name, "main"); }

constexpr WordSet<5> kRefusedWords(std::array<std::string_view, 5>{"union", "struct", "extern", "bit", "null"});

}  // namespace brisbc

namespace brisbc {

namespace {

// When hasRange is false, min and max are left 0 and nothing reads them; an elementSize of 0 means
// the type has no element size.
struct TypeInfo {
  const char* basicName;
  const char* cName;
  bool hasRange;
  long long min, max;
  int elementSize;
};

// By type code 0..21.
constexpr TypeInfo kTypes[] = {
    {"undef", "long", false, 0, 0, 0},
    {"integer", "short", true, -32768, 32767, 2},
    {"boolean", "unsigned char", false, 0, 0, 0},
    {"bit", "unsigned char", false, 0, 0, 0},
    {"short", "char", true, -128, 127, 1},
    {"short", "char", true, -128, 127, 1},
    {"byte", "unsigned char", true, 0, 255, 1},
    {"word", "unsigned int", true, 0, 65535, 2},
    {"dword", "unsigned long", true, 0, 4294967295LL, 4},
    {"long", "long", true, -2147483648LL, 2147483647LL, 4},
    {"float", "float", false, 0, 0, 4},
    {"float", "float", false, 0, 0, 4},
    {"array", "long", false, 0, 0, 0},
    {"string", "unsigned char *", false, 0, 0, 0},
    {"undef", "long", false, 0, 0, 0},
    {"byte", "unsigned char", true, 0, 255, 1},
    {"word", "unsigned int", true, 0, 65535, 2},
    {"long", "long", true, -2147483648LL, 2147483647LL, 4},
    {"float", "float", false, 0, 0, 0},
    {"integer", "short", true, -32768, 32767, 2},
    {"short", "char", true, -128, 127, 1},
    {"dword", "unsigned long", true, 0, 4294967295LL, 4},
};

// The code is normalised first, so a by-reference Byte returned by a call (-106) finds row 6.
// Codes past kTypePersistentDword, such as kTypeMixed, give null, and each caller below
// substitutes its own fallback.
const TypeInfo* InfoOf(int code) {
  const int n = NormaliseType(code);
  return n >= 0 && n <= kTypePersistentDword ? &kTypes[n] : nullptr;
}

// The compatibility class of a code: integers, booleans and bits together,
// the floats together, string and array together.
int CompatibilityClass(int code) {
  // Codes are taken as given: a code still carrying the +50 or +100 modifier reaches the default
  // case and forms a class of its own. Example: kTypeByte (6) and kTypeBoolean (2) both give
  // kTypeInteger, and kTypeFloatConstant (10) gives kTypeFloat.
  switch (code) {
    case kTypeFloatConstant: case kTypePersistentFloat: return kTypeFloat;
    case kTypeBoolean: case kTypeBit: return kTypeInteger;
    case kTypeString: return kTypeArray;
    case kTypeShort: case kTypeCharLiteral: case kTypeByte: case kTypeWord: case kTypeDword:
    case kTypeLong: case kTypePersistentByte: case kTypePersistentWord: case kTypePersistentLong:
    case kTypePersistentInteger: case kTypePersistentShort: case kTypePersistentDword:
      return kTypeInteger;
    default: return code;
  }
}

}  // namespace

// Byte and Long are compatible, and so are String and Array, while Float and Integer are not.
bool TypesCompatible(int a, int b) { return CompatibilityClass(a) == CompatibilityClass(b); }

// A code with no row, such as kTypeMixed, is written to C as "long".
const char* CTypeName(int code) {
  const TypeInfo* t = InfoOf(code);
  return t ? t->cName : "long";
}

const char* BasicTypeName(int code) {
  const TypeInfo* t = InfoOf(code);
  return t ? t->basicName : "undef";
}

// The first letter is capitalised by arithmetic, which relies on every basic name starting with a
// lower-case letter. Only a name starting with "I" takes "an". Example: code 6 gives "byte", then
// "Byte", then "a Byte".
std::string TypeWord(int code) {
  std::string name = BasicTypeName(code);
  if (name == "dword") return "a DWord";
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return (name[0] == 'I' ? "an " : "a ") + name;
}

// Example: Word (7) gives "0 to 65535", while Float gives an empty text.
std::string RangeText(int code) {
  const TypeInfo* t = InfoOf(code);
  return t && t->hasRange ? std::to_string(t->min) + " to " + std::to_string(t->max) : std::string();
}

int ElementSize(int code) {
  const TypeInfo* t = InfoOf(code);
  return t ? t->elementSize : 0;
}

bool ConstantHasRange(int code) {
  const TypeInfo* t = InfoOf(code);
  return t && t->hasRange;
}

// A backslash as the last character counts on its own. Example: the four bytes a, \, n, b count as
// 3.
int EscapedLength(std::string_view text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++n)
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
  return n;
}

bool FloatInRange(double v) {
  // -3.40283e38 lies beyond the largest float, so the test is made on the
  // decimal value, not on its nearest float.
  return v == 0 || (v >= 1.17549e-38 && v <= 3.402821e38) || (v >= -3.40283e38 && v <= -1.17549e-38);
}

// Integer types are checked on the exact 64-bit value, so "300" does not fit Byte. Boolean, Bit
// and String have no range and never fit.
bool ConstantFitsType(int code, std::string_view literal) {
  if (IsFloatType(code)) return FloatInRange(ParseDoubleText(literal));
  const TypeInfo* t = InfoOf(code);
  if (!t || !t->hasRange) return false;
  // A character literal counts by its code; a number past 64 bits fits nothing.
  bool outOfRange = false;
  const std::int64_t value = ConstantTextValue(literal, &outOfRange);
  return !outOfRange && value >= t->min && value <= t->max;
}

}  // namespace brisbc

namespace brisbc {

// Only an upper-case "E" splits the literal; the mantissa is multiplied by a float power of ten.
// Example: an exponent of 5000 is held to 1000, so the power becomes infinite and the positive
// range message is returned. With -5000 the power becomes 0, which lies in range.
const char* FloatLiteralToTarget(const std::string& literal, int size, std::uint8_t* out) {
  float value;
  const std::size_t e = literal.find('E');
  if (e == std::string::npos) {
    value = ParseFloatText(literal);
  } else {
    const float mantissa = ParseFloatText(literal.substr(0, e));
    std::string exponent = literal.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
      negative = exponent[0] == '-';
      exponent.erase(0, 1);
    }
    // Exponents far outside the float range saturate instead of overflowing.
    std::int64_t n = ParseIntegerText(exponent);
    if (n > 1000) n = 1000;
    value = mantissa * ToFloat32(std::pow(10.0, static_cast<double>(negative ? -n : n)));
  }
  // The bytes are written before the range test, and never more than four of them, whatever `size`
  // is.
  const auto bytes = DoubleToTargetFloat(value, size);
  for (int i = 0; i < size && i < 4; ++i) out[i] = bytes[static_cast<std::size_t>(i)];
  if (FloatInRange(value)) return nullptr;
  if (value > 0) return "float value is out of range(1.17549E-38~3.402821E38)";
  return "float value is out of range(-3.40283E38~-1.17549E-38)";
}

// Example: the literal "ab" with size 4 has length 2, so it is not too long; it copies a and b,
// then pads with two "\0", giving "ab\0\0".
std::string StringInitializerText(const std::string& literal, int size, bool& tooLong) {
  // The characters of the string, an escape pair counting as one: `size`
  // bytes hold size - 1 of them and the end mark.
  const int length = literal.size() >= 2 ? EscapedLength(literal.substr(1, literal.size() - 2)) : 0;
  tooLong = length >= size;
  const int n = tooLong ? size - 1 : length;
  std::string out = "\"";
  int count = 0;
  const int last = static_cast<int>(literal.size()) - 1;
  // An escape pair is copied whole but counts as one of the `n` characters.
  for (int i = 1; count < n && i < last; ++i) {
    out += literal[static_cast<std::size_t>(i)];
    if (literal[static_cast<std::size_t>(i)] == '\\' && i + 1 < last) out += literal[static_cast<std::size_t>(++i)];
    ++count;
  }
  // Padding continues until `size` characters are written, so a literal cut to size - 1 characters
  // still ends with one "\0".
  for (; count < size; ++count) out += "\\0";
  return out + "\"";
}

}  // namespace brisbc

namespace brisbc {

// A quote of the other kind inside a literal does not close it, and a backslash inside quotes
// carries the next byte along, so an escaped quote keeps the literal open. Only spaces are
// trimmed. An empty text still gives one empty item. Example: a, f(b,c), 'x,' gives "a", "f(b,c)"
// and "'x,'".
std::vector<std::string> SplitArgumentItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  char quote = 0;
  int depth = 0;  // the parentheses of a call, whose commas are its own
  const auto trimmed = [](const std::string& t) {
    const std::size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote && c == '\\' && i + 1 < text.size()) {
      item += c;
      item += text[++i];
      continue;
    }
    if (c == '"' || c == '\'') {
      if (!quote) quote = c;
      else if (quote == c) quote = 0;
    }
    if (!quote && c == '(') ++depth;
    // An unmatched ")" is kept in the item and never lowers the depth below 0.
    if (!quote && c == ')' && depth > 0) --depth;
    if (c == ',' && !quote && depth == 0) {
      items.push_back(trimmed(item));
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(trimmed(item));
  return items;
}

std::string QuotedCharacter(const std::string& body) {
  // C needs the quote escaped; a comma stands as it is.
  if (body == "'") return "'\\''";
  return "'" + body + "'";
}

// The first and last bytes are taken to be the quotes and are skipped; a literal shorter than two
// bytes gives no characters.
std::vector<std::string> LiteralCharacters(const std::string& literal) {
  std::vector<std::string> characters;
  const std::size_t end = literal.size() > 1 ? literal.size() - 1 : 0;
  for (std::size_t at = 1; at < end; ++at) {
    if (static_cast<unsigned char>(literal[at]) >= 0x80) {
      characters.emplace_back();
      ++at;
      continue;
    }
    std::string body(1, literal[at]);
    if (literal[at] == '\\' && at + 1 < end) body += literal[++at];
    characters.push_back(QuotedCharacter(body));
  }
  return characters;
}

// Example: values "1,2" with pattern "x,,y" gives "1," then "," then "2,", that is "1,,2,".
// Non-empty pattern items left over once the values run out also give "," alone.
std::string MergeListItems(const std::string& values, const std::string& pattern) {
  const std::vector<std::string> given = SplitArgumentItems(values);
  std::size_t next = 0;
  std::string out;
  for (const std::string& item : SplitArgumentItems(pattern)) {
    if (!item.empty() && next < given.size()) out += given[next++];
    out += ",";
  }
  return out;
}

}  // namespace brisbc
