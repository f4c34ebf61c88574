/*
 * Parses an initializer value or brace list, requiring each element to be a constant whose type
 * suits the declared `type`. It builds the element's C text and a tree of InitializerGroup, where
 * each list adds a group holding its integer or float element values and its nested lists.
 */
#include <charconv>

#include "number_text.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

constexpr int kErrorInvalidInitialization = 173;

std::int64_t DigitsValue(std::string_view digits, int base) {
  std::uint64_t value = 0;
  // Parsing stops at the first non-digit; if nothing parses, `value` stays 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return static_cast<std::int64_t>(value);
}

bool HasPrefix(std::string_view text, char lower) {
  // `lower - 'a' + 'A'` also accepts the capital prefix: 'x' gives 'X'.
  return text.size() >= 2 && text[0] == '0' && (text[1] == lower || text[1] == lower - 'a' + 'A');
}

// The value of an integer element's C text.
std::int64_t ElementValue(std::string_view text) {
  if (HasPrefix(text, 'x')) return DigitsValue(text.substr(2), 16);
  if (HasPrefix(text, 'b')) return DigitsValue(text.substr(2), 2);
  // "017" is read as "17" in base 8, which is 15; a lone "0" falls through to the decimal path.
  if (text.size() > 1 && text[0] == '0') return DigitsValue(text.substr(1), 8);
  // Decimal, a character constant, or either behind a sign.
  return ConstantTextValue(text);
}

}  // namespace

// InitializerValue = Expression | InitializerList
void CParser::ParseInitializerValue(std::string& cText, InitializerGroup& group, int type) {
  if (InTokenSet(3)) {
    int sign, elementType;
    ParseExpression(sign, elementType, 0);
    if (lastExprKind_ != kExprConstant) ReportSemanticError("initializer must be constant");
    if (!TypesCompatible(type, elementType) && !(IsFloatType(type) && IsIntegerType(elementType)))
      ReportSemanticError("type mismatched");
    cText = lastExprText_;
    if (!ConstantFitsType(type, cText)) ReportSemanticError("initializer is out of range(" + cText + ")");
    if (IsFloatType(type)) {
      // An integer element of a float array is read as float text: "3" becomes "3.0".
      const std::string text = IsIntegerType(elementType) ? cText + ".0" : cText;
      group.floatValues.push_back(ParseFloatText(text));
    } else if (IsIntegerType(type)) {
      group.values.push_back(ElementValue(cText));
    }
  } else if (LookaheadIs(kLBrace)) {
    ParseInitializerList(cText, group.groups, type);
  } else {
    // Cleared so the enclosing list appends nothing for the failed element.
    cText.clear();
    ReportSyntaxError(kErrorInvalidInitialization);
  }
}

// InitializerList = "{" [InitializerValue {"," InitializerValue}] "}"
void CParser::ParseInitializerList(std::string& cText, std::vector<InitializerGroup>& groups, int type) {
  const NestingLevel level(*this);
  Expect(kLBrace);
  // Nested lists go into `group.groups`, never `groups`, so this reference stays valid while the
  // elements parse.
  groups.emplace_back();
  InitializerGroup& group = groups.back();
  std::string text(1, '{');
  // An empty list gives an empty group and the text "{}".
  if (InTokenSet(3) || LookaheadIs(kLBrace)) {
    std::string element;
    ParseInitializerValue(element, group, type);
    text += element;
    while (LookaheadIs(kComma)) {
      Get();
      text += ",";
      ParseInitializerValue(element, group, type);
      text += element;
    }
  }
  Expect(kRBrace);
  cText = text + "}";
}

}  // namespace brisbc
