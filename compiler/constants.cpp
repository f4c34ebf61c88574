/*
 * Turns the scanner's constant tokens into the C text that stands for them and, for integers, into
 * a 64-bit value as well. Two helpers fold the digits and flag values past 64 bits; the integer
 * parser then applies an optional leading operator to both the value and the text. Character and
 * string constants are rewritten with C escapes, and the string parser leaves its byte count in
 * lastStringLength_.
 */
#include <cstdint>
#include <string_view>

#include "number_text.h"
#include "parser.h"

namespace brisbc {

namespace {

// The digits' value; `overflow` is set when it needs more than 64 bits.
std::uint64_t DigitsValue(std::string_view digits, unsigned base, bool& overflow) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const char l = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const unsigned d = l >= 'a' ? static_cast<unsigned>(l - 'a' + 10) : static_cast<unsigned>(l - '0');
    // The test is value*base+d > UINT64_MAX rearranged so that it cannot itself wrap; once set,
    // overflow stays set while the value keeps wrapping. Hex "ff" gives 15*16+15 = 255.
    if (value > (UINT64_MAX - d) / base) overflow = true;
    value = value * base + d;
  }
  return value;
}

// "101" -> 5: each "1" adds one after doubling, any other character adds 0.
std::uint64_t BinaryTextToValue(std::string_view digits, bool& overflow) {
  std::uint64_t value = 0;
  for (char c : digits) {
    // A set top bit would be shifted out by the doubling.
    if (value >> 63) overflow = true;
    value = value * 2 + (c == '1' ? 1 : 0);
  }
  return value;
}

}  // namespace

// IntegerConstant = ["+" | "-" | "!" | "~"] (number | chexNum | hexNum | octNum | binNum | "null")
void CParser::ParseIntegerConstant(std::int64_t& value, std::string& cText, bool& notInteger) {
  value = 0;
  cText.clear();
  notInteger = false;
  char sign = 0;
  // A "+" is consumed but changes neither the value nor the C text.
  if (LookaheadIs(kPlus) || LookaheadIs(kMinus) || LookaheadIs(kBang) || LookaheadIs(kTilde)) {
    sign = lookahead_->text[0];
    Get();
  }
  std::uint64_t v = 0;
  bool overflow = false;
  const std::string_view token = lookahead_->text;
  switch (lookahead_->kind) {
    case kNumber:
      cText.assign(token);
      for (char& c : cText) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // A decimal token with a point or an exponent keeps value 0; only cText and notInteger
        // carry it.
        if (c == '.' || c == 'E') notInteger = true;
      }
      if (!notInteger) v = DigitsValue(cText, 10, overflow);
      break;
    case kChexNum:
    case kHexNum:
      // The token's first two characters are its prefix; the C text gets "0x", "0" or "0b" in
      // their place.
      cText.assign("0x").append(token.substr(2));
      v = DigitsValue(token.substr(2), 16, overflow);
      break;
    case kOctNum:
      cText.assign("0").append(token.substr(2));
      v = DigitsValue(token.substr(2), 8, overflow);
      break;
    case kBinNum:
      cText.assign("0b").append(token.substr(2));
      v = BinaryTextToValue(token.substr(2), overflow);
      break;
    case kNull:
      cText = "0";
      break;
    default:
      ReportSyntaxError(136);
      return;
  }
  Get();
  // The constant's text is the last token's from here on.
  const std::string& written = lastToken_->text;
  // A value past 64 bits would wrap into a small one without a word.
  if (overflow) ReportSemanticError("'" + written + "' is too large for an integer constant");
  // Digits that run straight into a name, as in "12ab", are reported, and the name is consumed so
  // that parsing goes on after it.
  if (LookaheadIs(kIdentifier)) {
    ReportSemanticError("'" + written + lookahead_->text + "' is a preprocessing number but an invalid integer constant");
    Get();
  }
  if (sign == '-') {
    // Unsigned negation wraps: 5 becomes 2^64-5, which the final cast reads back as -5.
    v = 0 - v;
    cText.insert(0, 1, '-');
  } else if (sign == '!') {
    // Logical not as in C: any nonzero value gives 0, and zero gives 1.
    v = v == 0 ? 1 : 0;
    cText.insert(0, 1, '!');
  } else if (sign == '~') {
    v = ~v;
    cText.insert(0, 1, '~');
  }
  value = static_cast<std::int64_t>(v);
}

// CharConstant = conChar
void CParser::ParseCharConstant(std::string& cText) {
  Expect(kConChar);
  const std::string& token = lastToken_->text;
  // Keeps what lies between the token's first character and its last two; a token of fewer than
  // three characters gives an empty text.
  const std::string ch = token.size() >= 3 ? token.substr(1, token.size() - 3) : std::string();
  std::string inner;
  if (ch == "\\") inner = "\\\\";
  else if (ch == "'") inner = "\\'";
  else if (ch == "\"\"") inner = "\\\"";
  else inner = ch;
  cText = "'" + inner + "'";
}

// StringConstant = conString
void CParser::ParseStringConstant(std::string& cText) {
  Expect(kConString);
  const std::string& token = lastToken_->text;
  cText = "\"";
  int count = 0;
  const std::size_t end = token.size() >= 1 ? token.size() - 1 : 0;
  // Skips the enclosing quotes: the source "a""b" becomes the C text "a\"b" with a count of 3.
  for (std::size_t i = 1; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(token[i]);
    if (c >= 0x80) {
      // A double-byte character: its second byte comes along uncounted.
      cText += token[i];
      if (i + 1 < end) cText += token[++i];
      count += 2;
    } else if (c == '\\') {
      cText += "\\\\";
      ++count;
    } else if (c == '"') {
      cText += "\\\"";
      ++i;  // the source doubles a quote inside a string
      ++count;
    } else {
      cText += token[i];
      ++count;
    }
  }
  cText += "\"";
  lastStringLength_ = count;
}

}  // namespace brisbc
