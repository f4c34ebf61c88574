// Type codes: every symbol, literal and expression result carries one.
#pragma once
#include <string_view>

namespace brisbc {

enum TypeCode : int {
  kUndefined = 0, kTypeInteger = 1, kTypeBoolean = 2, kTypeBit = 3, kTypeShort = 4,
  kTypeCharLiteral = 5, kTypeByte = 6, kTypeWord = 7, kTypeDword = 8, kTypeLong = 9,
  kTypeFloatConstant = 10, kTypeFloat = 11, kTypeArray = 12, kTypeString = 13, kTypeLabel = 14,
  kTypePersistentByte = 15, kTypePersistentWord = 16, kTypePersistentLong = 17,
  kTypePersistentFloat = 18, kTypePersistentInteger = 19, kTypePersistentShort = 20,
  kTypePersistentDword = 21,
};

// Symbol kinds the symbol table stores.
enum ObjectKind : int {
  kKindVariable = 1, kKindProcedure = 2, kKindLabel = 4, kKindEnum = 5, kKindPeripheral = 6,
};

// "integer" 1 ... "string" 13, as signatures and the catalog name types; 0 otherwise.
int TypeCodeOfName(std::string_view name);

}  // namespace brisbc

namespace brisbc {
// The thirteen C words that reach C as "_" and the name as written.
bool IsCKeyword(std::string_view name);
// Words refused as identifiers ("'%s' reserved word!").
bool IsRefusedWord(std::string_view name);
}  // namespace brisbc
