// Tokens of a chip configuration line, as the scanner gives them and as
// selection expressions keep them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace options {

enum class TokenKind : std::uint8_t {
  kIdentifier,
  kInteger,    // value is the number
  kDecimal,    // value in thousandths, text is the unit
  kBadNumber,  // a number too large for 32 bits: neither an integer nor a decimal
  kString,     // text without its quotes
  kEnd,        // the end of the line
  kSymbol,     // punctuation and operators, text holds its one or two characters
  kOther,      // any other single character
  kAndOp,      // stored in dependencies: the word AND
  kOrOp,       // stored in dependencies: another word, or "||"
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  std::int32_t value = 0;

  bool Is(std::string_view symbol) const { return kind == TokenKind::kSymbol && text == symbol; }
  bool IsNumber() const { return kind == TokenKind::kInteger || kind == TokenKind::kDecimal; }
};

using TokenList = std::vector<Token>;

// One line (without its line feed) into tokens, ending with kEnd. A line
// whose quoted string is not closed gives no tokens at all.
TokenList ScanLine(std::string_view line);

// A number token's text as step 4 of the grammar reads it.
Token ReadNumber(std::string_view text);

// Text read as a decimal (thousandths): the leading digits and points; one
// past 32 bits gives 0xFFFFFFFF, above every range.
std::int32_t DecimalValue(std::string_view text);

}  // namespace options
