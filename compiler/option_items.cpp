#include <algorithm>

#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

bool IsPlainName(const std::string& text) {
  return !text.empty() && !(text[0] >= '0' && text[0] <= '9') && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

// An EEWRITE or EEREAD item as the catalog gets it. The catalog writes a
// plain name by its value and size, reads it at its address; a Float, a
// String or an array, an array element and a character constant it cannot
// write so, and they take a placeholder whose statement is replaced.
std::string CParser::OptionItemText(CallArguments& call, int type, int kind, const std::string& text) {
  const int t = NormaliseType(type < 0 ? -type : type);
  const bool whole = (t == kTypeString || t == kTypeArray) && kind == kExprVariable;
  const bool constant = kind == kExprConstant || kind == kExprNamedConstant;
  const bool characterConstant = t == kTypeCharLiteral && constant;
  if (!text.empty() && text[0] == '"') return text;
  if (!IsFloatType(t) && !characterConstant && (constant || (IsIntegerType(t) && IsPlainName(text)))) return text;
  if ((t == kTypeString || t == kTypeArray) && !whole) return text;
  OptionItem item;
  item.placeholder = "_ee" + std::to_string(call.optionItems.size());
  item.text = text;
  if (characterConstant) {
    item.write = "_I2C_WRITE_VALUE(" + text + ", 1);";
  } else if (whole) {
    const CSymbol* symbol = symbols_->Find(lastVarName_, false);
    if (t == kTypeArray && symbol && symbol->byReference && lastVarIndexCount_ == 0)
      ReportSemanticError("the size of the array parameter '" + text +
                          "' is not known here: write its elements one by one");
    // A String goes whole, its end mark and what follows it in its size, so that EEREAD gets it back.
    const std::string bytes = t == kTypeString ? DebugByteCount(text) : "sizeof(" + text + ")";
    item.write = "_I2C_WRITE_ARRAY(" + text + "," + bytes + ");";
    item.read = "_I2C_READ_VALUE(" + text + "," + bytes + ");";
  } else if (IsFloatType(t)) {
    // A Float goes as its bytes, which EEREAD puts back.
    item.write = "_I2C_WRITE_FLOAT(" + text + ");";
  } else {
    item.write = "_I2C_WRITE_VALUE(" + text + ", sizeof(" + text + "));";
  }
  // Only a variable or an element can be filled.
  if (!whole && kind == kExprVariable) item.read = "_I2C_READ_VALUE(&" + text + ", sizeof(" + text + "));";
  call.optionItems.push_back(item);
  return item.placeholder;
}

}  // namespace brisbc
