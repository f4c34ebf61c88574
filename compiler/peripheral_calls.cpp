#include <algorithm>
#include <cstdio>
#include <iterator>

#include "catalog_bridge.h"
#include "integer_operations.h"
#include "module_definition.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {

// The call result of a catalog type id: the compiler's type code, negative.
int CallResultType(std::int32_t typeId) {
  switch (typeId) {
    case 0: return -kTypeBoolean;
    case 1: return -kTypeBit;
    case 2: return -kTypeByte;
    case 3: return -kTypeShort;
    case 4: return -kTypeWord;
    case 5: return -kTypeInteger;
    case 6: return -kTypeDword;
    case 7: return -kTypeLong;
    case 8: case 9: return -kTypeFloat;
    case 10: return -kTypeString;
    default: return kCallWithoutValue;
  }
}

// One bit per item of the sign text, set for a signed item.
unsigned SignMask(const std::string* signText) {
  unsigned mask = 0;
  if (!signText) return mask;
  for (std::size_t i = 0; i < signText->size() && i < 32; ++i)
    if ((*signText)[i] == 'S') mask |= 1u << i;
  return mask;
}

}  // namespace

std::string MethodCall::Text() const {
  std::string text = method + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) text += (i ? "," : "") + arguments[i];
  return text + ")";
}

namespace {
std::string TypeListLine(const std::int32_t (&argumentTypes)[kArgumentListSize]) {
  std::string line = "//typeof:";
  char code[16];
  for (std::int32_t t : argumentTypes) {
    std::snprintf(code, sizeof code, "%x ", static_cast<unsigned>(t));
    line += code;
  }
  return line;
}
}  // namespace

// The C text of a System call (no module type) or of a peripheral method
// call given as one text; the result is the call's type code made negative.
int CParser::TranslatePeripheralCall(const std::string* moduleType, const std::string& callText,
                                     const std::int32_t (&argumentTypes)[kArgumentListSize], int peripheralId,
                                     const std::string* signText, std::string& cText, int /*flag*/) {
  code_->EmitLine(TypeListLine(argumentTypes), true, lastToken_->line);
  cText.clear();
  if (moduleType && !ModuleDefinitionExists(*moduleType)) return kCallFailed;
  if (plat::EqualsNoCase(assignTarget_, "'ee-rom'")) {
    ReportSemanticError("funtion not supported");
    assignTarget_.clear();
  }
  const catalog::MethodText m = catalog::GetMethodFunctionEx2(moduleType, callText, assignTarget_, argumentTypes,
                                                              peripheralId, signText);
  return FinishCallTranslation(moduleType, callText, peripheralId, m, signText, cText);
}

// A peripheral method call: its arguments reach the catalog one by one, each
// whole, whatever its C text holds.
int CParser::TranslateMethodCall(const std::string& moduleType, const MethodCall& call,
                                 const std::int32_t (&argumentTypes)[kArgumentListSize], int peripheralId,
                                 std::string& cText) {
  code_->EmitLine(TypeListLine(argumentTypes), true, lastToken_->line);
  cText.clear();
  if (!ModuleDefinitionExists(moduleType)) return kCallFailed;
  if (plat::EqualsNoCase(assignTarget_, "'ee-rom'")) {
    ReportSemanticError("funtion not supported");
    assignTarget_.clear();
  }
  std::int32_t types[kArgumentListSize];
  std::copy(std::begin(argumentTypes), std::end(argumentTypes), types);
  const MethodCall passed = WholeNumbersOfFloats(moduleType, call, types, peripheralId);
  const catalog::MethodText m =
      catalog::GetMethodFunctionEx3(moduleType, passed.method, passed.arguments, assignTarget_, types, peripheralId);
  return FinishCallTranslation(&moduleType, passed.Text(), peripheralId, m, nullptr, cText);
}

// The catalog gives a Float the kind of a DWord where a template asks for a
// whole number's kind ("typeofinteger %ARG1%"), and the routine would take a
// negative value for a large unsigned one. Such a Float goes as its whole
// number in a Long: a template is told by the kind it writes, which changes
// with the argument's code where it asks for one.
MethodCall CParser::WholeNumbersOfFloats(const std::string& moduleType, const MethodCall& call,
                                         std::int32_t (&types)[kArgumentListSize], int peripheralId) {
  constexpr std::int32_t kFloatCode = 0x44, kLongCode = 5;
  MethodCall passed = call;
  for (std::size_t i = 0; i < call.arguments.size() && i < kArgumentListSize; ++i) {
    if (types[i] != kFloatCode) continue;
    const catalog::MethodText asFloat =
        catalog::GetMethodFunctionEx3(moduleType, call.method, call.arguments, "", types, peripheralId);
    types[i] = kLongCode;
    const catalog::MethodText asLong =
        catalog::GetMethodFunctionEx3(moduleType, call.method, call.arguments, "", types, peripheralId);
    if (asLong.result == catalog::kDone && asFloat.result == catalog::kDone && asLong.text != asFloat.text)
      passed.arguments[i] = AsLong(call.arguments[i]);
    else
      types[i] = kFloatCode;
  }
  return passed;
}

// The comment line of a translated call, its error message, and the C text
// without the template's last ";".
int CParser::FinishCallTranslation(const std::string* moduleType, const std::string& callText, int peripheralId,
                                   const catalog::MethodText& m, const std::string* signText, std::string& cText) {
  char tail[64];
  std::snprintf(tail, sizeof tail, ",type:%d,sign:%x", static_cast<int>(m.typeId), SignMask(signText));
  code_->EmitLine("//" + (moduleType ? *moduleType : std::string("(null)")) + "," + callText + "," + assignTarget_ +
                      ",typeoflist," + std::to_string(peripheralId) + ",func:" + m.text + tail,
                  true, lastToken_->line);
  const std::string name = callText.substr(0, callText.find('('));
  if (m.result != catalog::kDone) {
    if (m.result == catalog::kNoSuchMethod)
      ReportSemanticError(moduleType ? "Unknown peripheral command '" + name + "'" : "'" + callText + "' is undeclared");
    else if (catalog::IsArgumentError(m.result))
      ReportSemanticError("Incorrect arguments(m2c)");
    else
      ReportSemanticError(moduleType ? "Failed to translate peripheral command" : "Failed to translate system command");
    return kCallFailed;
  }
  cText = m.text;
  if (const std::size_t semicolon = cText.rfind(';'); semicolon != std::string::npos) cText.erase(semicolon);
  return CallResultType(m.typeId);
}

}  // namespace brisbc
