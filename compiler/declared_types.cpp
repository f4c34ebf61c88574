#include <limits>

#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

constexpr int kErrorInvalidType = 140;
constexpr int kErrorInvalidReturnType = 152;

struct TypeKeyword {
  int token;
  int type;
  std::string_view cType;
};

// The declarable types, in the order of their tokens from kShort on, so that
// a token finds its entry by place; `string` is handled apart for its size.
constexpr TypeKeyword kTypeKeywords[] = {
    {kShort, kTypeShort, "char"},
    {kDword, kTypeDword, "unsigned long"},
    {kInteger, kTypeInteger, "int"},
    {kBoolean, kTypeBoolean, "unsigned char"},
    {kBit, kTypeBit, "unsigned char"},
    {kByte, kTypeByte, "unsigned char"},
    {kWord, kTypeWord, "unsigned int"},
    {kLong, kTypeLong, "long"},
    {kFloat, kTypeFloat, "float"},
    {kPersistentShort, kTypePersistentShort, "PersistentShort"},
    {kPersistentDword, kTypePersistentDword, "PersistentDWord"},
    {kPersistentInteger, kTypePersistentInteger, "PersistentInteger"},
    {kPersistentByte, kTypePersistentByte, "PersistentByte"},
    {kPersistentWord, kTypePersistentWord, "PersistentWord"},
    {kPersistentLong, kTypePersistentLong, "PersistentLong"},
    {kPersistentFloat, kTypePersistentFloat, "PersistentFloat"},
};
constexpr std::size_t kTypeKeywordCount = sizeof kTypeKeywords / sizeof kTypeKeywords[0];

constexpr bool InTokenOrder() {
  for (std::size_t i = 0; i < kTypeKeywordCount; ++i)
    if (kTypeKeywords[i].token != kShort + static_cast<int>(i)) return false;
  return true;
}
static_assert(InTokenOrder(), "the type keywords follow their tokens");

const TypeKeyword* KeywordOf(int token) {
  const auto place = static_cast<std::size_t>(token - kShort);
  return token >= kShort && place < kTypeKeywordCount ? &kTypeKeywords[place] : nullptr;
}

}  // namespace

// Type = "short" | "dword" | ... | "persistentdword" | "string" "*" IntegerConstant
void CParser::ParseType(int& type, std::string_view& cType, int& length) {
  type = kUndefined;
  cType = {};
  length = kDefaultStringLength;
  if (const TypeKeyword* k = KeywordOf(lookahead_->kind)) {
    Get();
    type = k->type;
    cType = k->cType;
    return;
  }
  if (!LookaheadIs(kString)) {
    ReportSyntaxError(kErrorInvalidType);
    return;
  }
  Get();
  type = kTypeString;
  cType = "unsigned char";
  Expect(kStar);
  std::int64_t n = 0;
  std::string text;
  bool notInteger = false;
  if (LookaheadIs(kIdentifier)) {
    // A size may be a whole-number Const.
    std::string name, source;
    ParseIdentifier(name, source);
    const CSymbol* symbol = symbols_->Find(name, true);
    const bool integerConst = symbol->type > 50 && symbol->type < 100 && IsIntegerType(symbol->type - 50) &&
                              symbol->type - 50 != kTypeCharLiteral && symbol->dimensions.empty();
    if (integerConst) n = ConstantValueOf(name);
    else if (symbol->type != kUndefined) notInteger = true;
    else return;
  } else {
    ParseIntegerConstant(n, text, notInteger);
  }
  // A refused size keeps the default, so no declaration is built on it.
  if (notInteger)
    ReportSemanticError("string size must be integer.");
  else if (static_cast<std::uint64_t>(n) == 0 || static_cast<std::uint64_t>(n) > kMaxStringLength)
    ReportSemanticError("string length is out of range(1~255)!");
  else
    length = static_cast<int>(n);
}

void CParser::ParseTypeOrSkip(int& type, std::string_view& cType, int& length) {
  ParseType(type, cType, length);
  // A misspelt type word is passed over so that the statement goes on.
  if (type == kUndefined && !LookaheadIs(kEof)) Get();
}

// ReturnType = Type-keyword ["(" ")"]   ("string" takes no size)
void CParser::ParseReturnType(int& type, std::string_view& cType, int& length) {
  type = kUndefined;
  cType = {};
  length = kDefaultStringLength;
  if (const TypeKeyword* k = KeywordOf(lookahead_->kind)) {
    type = k->type;
    cType = k->cType;
  } else if (LookaheadIs(kString)) {
    type = kTypeString;
    cType = "unsigned char";
  } else {
    ReportSyntaxError(kErrorInvalidReturnType);
    return;
  }
  Get();
  if (LookaheadIs(kLParen)) {
    Get();
    Expect(kRParen);
    type = kTypeArray;
  }
}

namespace {
// Element counts beyond the int64 range only need to stay out of range.
std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::numeric_limits<std::int64_t>::max();
  return r;
}
}  // namespace

// Dimensions = ["(" Expression {"," Expression} ")"]
void CParser::ParseDimensions(DeclaratorItem& item) {
  item.dimensionCount = 0;
  item.elementCount = 1;
  item.dimensions.clear();
  if (!LookaheadIs(kLParen)) return;
  Get();
  for (;;) {
    int sign, type;
    ParseExpression(sign, type, 0);
    ++item.dimensionCount;
    if (IsFloatType(type) || lastExprKind_ != kExprConstant) {
      ReportSemanticError("Integer expected!");
    } else {
      const std::int64_t size = static_cast<std::int64_t>(static_cast<std::uint64_t>(lastConstValue_) + 1);
      item.dimensions.push_back({lastExprText_ + "+1", size});
      item.elementCount = SaturatingProduct(item.elementCount, size);
    }
    if (!LookaheadIs(kComma)) break;
    Get();
  }
  Expect(kRParen);
}

}  // namespace brisbc
