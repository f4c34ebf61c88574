#include <algorithm>
#include <cstdint>

#include "integer_operations.h"
#include "parser.h"
#include "platform/text.h"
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
  // The catalog writes a constant in one byte: one that needs more takes its own size.
  const bool wideConstant = constant && IsIntegerType(t) && !characterConstant && ConstantBytes(lastConstValue_) > 1;
  if (!text.empty() && text[0] == '"') return text;
  if (!IsFloatType(t) && !characterConstant && !wideConstant &&
      (constant || (IsIntegerType(t) && IsPlainName(text))))
    return text;
  if ((t == kTypeString || t == kTypeArray) && !whole) return text;
  OptionItem item;
  item.placeholder = "_ee" + std::to_string(call.optionItems.size());
  item.sent = "_I2C_WRITE_VALUE(" + item.placeholder + ", sizeof(" + item.placeholder + "));";
  item.text = text;
  if (characterConstant) {
    item.write = "_I2C_WRITE_VALUE(" + text + ", 1);";
  } else if (wideConstant) {
    item.write = "_I2C_WRITE_VALUE(" + text + ", " + std::to_string(ConstantBytes(lastConstValue_)) + ");";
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
  } else if (kind == kExprVariable) {
    item.write = "_I2C_WRITE_VALUE(" + text + ", sizeof(" + text + "));";
  } else {
    // A computed value goes in the width of its type, as a debug statement sends it.
    item.write = "_I2C_WRITE_VALUE(" + text + ", sizeof(" + ValueCType(t) + "));";
  }
  // Only a variable or an element can be filled.
  if (!whole && kind == kExprVariable) item.read = "_I2C_READ_VALUE(&" + text + ", sizeof(" + text + "));";
  call.optionItems.push_back(item);
  return item.placeholder;
}

// SEROUT and I2COUT send a number as one byte, which would cut a constant
// past it: such a constant goes in the bytes its value needs, low byte first.
void CParser::NoteWideByteConstant(CallArguments& call, const std::string& statement, const std::string& text,
                                   std::int64_t value) const {
  const bool serial = plat::EqualsNoCase(statement, "SEROUT");
  if (!serial && !plat::EqualsNoCase(statement, "I2COUT")) return;
  const int bytes = ConstantBytes(value);
  if (bytes == 1) return;
  const std::string routine = serial ? "_SER_OUT_BYTE(" : "_I2C_WRITE_BYTE(";
  OptionItem item;
  item.sent = routine + text + ");";
  const auto bits = static_cast<std::uint64_t>(value);
  for (int i = 0; i < bytes; ++i) item.write += routine + std::to_string((bits >> (8 * i)) & 0xFF) + ");";
  call.optionItems.push_back(item);
}

}  // namespace brisbc
