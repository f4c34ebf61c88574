#include "number_text.h"
#include "parser.h"
#include "platform/text.h"
#include "target_float.h"
#include "types.h"

namespace brisbc {

std::int64_t CParser::ConstantValueOf(const std::string& name) const {
  for (const NamedConstant& c : namedConstants_)
    if (plat::EqualsNoCase(c.name, name)) return c.value;
  return 0;
}

std::string CParser::ConstantStringLength(const std::string& name, int& length) const {
  std::string text = name;
  for (const NamedConstant& c : namedConstants_)
    if (plat::EqualsNoCase(c.name, name)) {
      text = c.sourceText;
      break;
    }
  // Between the first and the last character (the quotes).
  length = text.size() >= 2 ? EscapedLength(std::string_view(text).substr(1, text.size() - 2)) : 0;
  return text;
}

std::string CParser::PersistentSizeSuffix(std::size_t firstDimension, const CSymbol& symbol) const {
  std::string s;
  for (std::size_t i = firstDimension; i < symbol.dimensions.size(); ++i)
    s += "*" + std::to_string(symbol.dimensions[i]);
  switch (NormaliseType(symbol.type)) {
    case kTypePersistentInteger:
    case kTypePersistentWord: s += "*2"; break;
    case kTypePersistentDword:
    case kTypePersistentLong: s += "*4"; break;
    case kTypePersistentFloat: s += "*" + std::to_string(g_floatSize); break;
    default: break;
  }
  return s;
}

void CParser::ConvertFloatLiteral(const std::string& literal, std::uint8_t* out) {
  if (const char* error = FloatLiteralToTarget(literal, g_floatSize, out)) ReportSemanticError(error);
}

void CParser::ReportIfOutOfRange(const std::string& name, const CSymbol& symbol, const std::string& literal) {
  const int type = NormaliseType(symbol.type);
  bool report;
  if (IsFloatType(type)) {
    const double v = ParseDoubleText(literal);
    report = v != 0 && !FloatInRange(v);
  } else {
    report = ConstantHasRange(type) && !ConstantFitsType(type, literal);
  }
  if (report) ReportSemanticError(name + " is out of range (" + literal + ")");
}

std::string CParser::StringInitializer(const std::string& literal, int size) {
  bool tooLong;
  std::string text = StringInitializerText(literal, size, tooLong);
  if (tooLong) ReportSemanticError("String size is unmatched!");
  return text;
}

std::string CParser::ArgumentTypeTag(int code) {
  switch (code) {
    case kTypeFloatConstant:
    case kTypeFloat: return "FLOAT";
    case kTypeInteger: case kTypeShort: case kTypeCharLiteral: case kTypeByte: case kTypeWord:
    case kTypeDword: case kTypeLong: return "INT";
    case kTypeString: return "STRING";
    case kTypeArray: return "ARRAY";
    case kTypeLabel: return "LABEL";
    default:
      ReportSemanticError("Function not supported!");
      return "";
  }
}

}  // namespace brisbc
