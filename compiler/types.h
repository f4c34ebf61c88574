// Type codes: every symbol, literal and expression result carries one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "word_set.h"

namespace brisbc {

enum TypeCode : int {
  kUndefined = 0, kTypeInteger = 1, kTypeBoolean = 2, kTypeBit = 3, kTypeShort = 4,
  kTypeCharLiteral = 5, kTypeByte = 6, kTypeWord = 7, kTypeDword = 8, kTypeLong = 9,
  kTypeFloatConstant = 10, kTypeFloat = 11, kTypeArray = 12, kTypeString = 13, kTypeLabel = 14,
  kTypePersistentByte = 15, kTypePersistentWord = 16, kTypePersistentLong = 17,
  kTypePersistentFloat = 18, kTypePersistentInteger = 19, kTypePersistentShort = 20,
  kTypePersistentDword = 21,
  // A sum, difference or product of a signed value and a DWord, and what is
  // made of one: C holds its low 32 bits, its whole value may lie below 0 or
  // past 4294967295. Only an expression's value has it: every consumer of a
  // value takes it by name or refuses it (CParser::MixedUse).
  kTypeMixed = 22,
};

// Symbol kinds the symbol table stores.
enum ObjectKind : int {
  kKindVariable = 1, kKindProcedure = 2, kKindLabel = 4, kKindEnum = 5, kKindPeripheral = 6,
};

// The longest string a program declares.
constexpr std::uint64_t kMaxStringLength = 255;
// The characters of a String declared without "* N", and of a Function's String value.
constexpr int kDefaultStringLength = 20;

// Call results carry negative codes; these two mean no value and a failed translation.
constexpr int kCallWithoutValue = -99;
constexpr int kCallFailed = -999;

// "integer" 1 ... "string" 13, as signatures and the catalog name types; 0 otherwise.
int TypeCodeOfName(std::string_view name);

// Drops the sign of a call result and the named-constant (+50) or
// by-reference (+100) modifier. Asked for nearly every operand: inline.
inline int NormaliseType(int code) {
  // Negated codes of call results are not negative enough to overflow.
  int n = code < 0 ? -code : code;
  if (n > 100) n -= 100;
  else if (n > 50) n -= 50;
  return n;
}
// A variable kept in the EEPROM, which is read and written through its address.
inline bool IsPersistent(int code) {
  const int n = NormaliseType(code);
  return n >= kTypePersistentByte && n <= kTypePersistentDword;
}
inline bool IsFloatType(int code) {
  const int n = NormaliseType(code);
  return n == kTypeFloatConstant || n == kTypeFloat || n == kTypePersistentFloat;
}
inline bool IsIntegerType(int code) {
  switch (NormaliseType(code)) {
    case kTypeBoolean: case kTypeBit: case kTypeFloatConstant: case kTypeFloat: case kTypeArray:
    case kTypeString: case kTypePersistentFloat:
      return false;
    default:
      return true;
  }
}
// Assignment and comparison compatibility; codes are not normalised.
bool TypesCompatible(int a, int b);
const char* CTypeName(int code);
const char* BasicTypeName(int code);
// The type's name as a program writes it, after "a" or "an": "a Byte", "an Integer", "a DWord".
std::string TypeWord(int code);
// The values a type with a range holds ("0 to 255"); empty for one without.
std::string RangeText(int code);
// Zero, 1.17549e-38 to 3.402821e38, or -3.40283e38 to -1.17549e-38.
bool FloatInRange(double v);
// Whether a constant's text fits the value range of the type.
bool ConstantFitsType(int code, std::string_view literal);
// Whether the type has a value range that constants are checked against.
bool ConstantHasRange(int code);
// Characters of a text, a backslash and the character after it counting as one.
int EscapedLength(std::string_view text);
// A float literal in the target's float bytes (`size` of them). Returns the
// range message when the value lies outside the float range; converted anyway.
const char* FloatLiteralToTarget(const std::string& literal, int size, std::uint8_t* out);
// The C initializer of a string of `size` characters: the literal's
// characters (an escape pair counting as one), then "\0" up to the size.
// `tooLong` when the literal does not leave room for its end.
std::string StringInitializerText(const std::string& literal, int size, bool& tooLong);
// The items of an argument text at "," outside quotes, blanks trimmed; a
// comma inside a string or character literal stays in its item.
std::vector<std::string> SplitArgumentItems(const std::string& text);
// The characters of a C string literal (its quotes included) as C character
// constants, quotes included: an escape pair stays a pair, a single quote or
// a comma gets a backslash (a valid C character that the argument splitters
// keep whole; the catalog reads '\,' as a comma). A character with its top bit
// set is a double-byte character: it is left out with the byte after it, and
// its place holds an empty text.
std::vector<std::string> LiteralCharacters(const std::string& literal);
// A character constant for one character body as a C character constant writes it.
std::string QuotedCharacter(const std::string& body);
// Takes the next item of `values` for every non-empty item of `pattern`,
// each followed by ","; an empty pattern item gives "," alone.
std::string MergeListItems(const std::string& values, const std::string& pattern);
// Byte size of one element of a type in argument sizes; 0 for types without one.
int ElementSize(int code);

}  // namespace brisbc

namespace brisbc {
// Asked of every name the program writes: the checks are inline.
extern const WordSet<13> kCKeywords;
extern const WordSet<5> kRefusedWords;
// The thirteen C words that reach C as "_" and the name as written.
inline bool IsCKeyword(std::string_view name) { return kCKeywords.Holds(name); }
// A word C reads as its own that no renaming serves; C holds no name of it,
// not even a label.
bool IsWordOfC(std::string_view name);
// A word of C, or main: the C of a program that declares it would not
// compile. (The System names are the catalog's to tell.)
bool IsTargetName(std::string_view name);
// Words refused as identifiers ("'%s' reserved word!").
inline bool IsRefusedWord(std::string_view name) { return kRefusedWords.Holds(name); }
}  // namespace brisbc
