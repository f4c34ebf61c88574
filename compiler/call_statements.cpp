/*
 * Turns BASIC call statements into C statements: calls of the program's own functions, System
 * functions and methods of peripheral objects. ParseProcedureCall and ParseMethodCallStatement
 * parse the arguments first, then choose how to write the call. A System function without an
 * argument definition, and a method, goes straight through the catalog's translator. One with a
 * definition goes through WriteCheckedSystemCall and CheckAndWriteCall, where the argument check
 * rewrites the arguments before translation. Every written statement starts with "_EIDI(); ", and
 * each translated call is written below a "//" line holding the call as compiled.
 */
#include <cstdint>
#include <utility>

#include "argument_check.h"
#include "catalog_bridge.h"
#include "module_definition.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {

// CheckArguments returns this for a definition it cannot apply; 0 means the arguments fit, and any
// other value is reported as the number of the incorrect parameter.
constexpr std::uint8_t kBadFormat = 0xFF;

// These methods go to ParseDisplayMethod instead of the general translator, and their unnamed
// parameters are not made whole numbers.
bool IsDisplayMethod(const std::string& name) {
  for (const char* m : {"displayChar", "display", "displayright", "displayleft", "displayhex", "displaybin"})
    if (plat::EqualsNoCase(name, m)) return true;
  return false;
}

// The text between the first "[" and the first (or the last) "]".
std::string Between(const std::string& text, bool lastClose) {
  // Example: "a,[x,[y]]" gives "x,[y]" when lastClose is set and "x,[y" when it is not; a missing
  // bracket, or a last "]" before the "[", gives empty.
  const std::size_t open = text.find('[');
  const std::size_t close = lastClose ? text.rfind(']') : text.find(']', open);
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return text.substr(open + 1, close - open - 1);
}

// Whether the statement was there to replace.
bool ReplaceStatement(std::string& cText, const std::string& statement, const std::string& replacement) {
  // Only the first occurrence is replaced.
  const std::size_t at = cText.find(statement);
  if (at == std::string::npos) return false;
  cText.replace(at, statement.size(), replacement);
  return true;
}

}  // namespace

// ProcedureCall = Identifier ["("] ActualParameters [")"]
// A sub or function of the program, or a System function.
void CParser::ParseProcedureCall(const std::string& name, bool callStatement, bool systemFunction) {
  const SystemAnswer& system = SystemFunction(name);
  const std::string& definition = system.definition;
  // An empty definition counts as none, so the call takes the plain argument parse.
  const bool hasDefinition = system.known && !definition.empty();
  CallArguments call;
  // ParseActualParameters reads and clears this flag, so a user function called as a statement
  // passes a copy of any Function result.
  procedureStatementNext_ = preScan_.IsFunctionName(name);
  KeptResultsScope kept(*this);
  const std::span<const int> parameterTypes =
      system.known ? RoutineParameterTypes("System", name) : std::span<const int>();
  const Parentheses p = ParseParenthesisedArguments(name, call, hasDefinition, definition, parameterTypes);
  // A call statement with arguments must have both parentheses: "Foo 1" is refused, while "Foo"
  // alone is accepted.
  if (p.open != p.close || (callStatement && !p.open && !call.args.empty()))
    ReportSemanticError("syntax error; '(' and ')' expected");
  kept.Copy();
  OpenBuiltArguments(call);
  const BuiltArgumentsScope built{*this, call};

  if (preScan_.IsFunctionName(name)) {
    NoteProcedureCall(name);
    // The user function is written as it is, without translation, over two emits whose line is the
    // last token's.
    code_->EmitText("_EIDI(); " + name, true);
    code_->EmitLine("(" + call.args + ");", false, lastToken_->line);
    // The call is written before the EVENT error is reported.
    if (inEvent_) ReportSemanticError("The user function can't be called in EVENT command");
    return;
  }
  // A name that is no System function, or arguments already refused, writes nothing; the errors
  // are already reported.
  if (!systemFunction || !call.ok) return;
  if (hasDefinition) return WriteCheckedSystemCall(name, definition, call);
  std::int32_t types[kArgumentListSize];
  BuildArgumentTypeList(types);
  const std::string callText = name + "(" + call.args + ")";
  std::string cText;
  // Mode 0 and no sign letters; kCallFailed means the translator refused the call, and nothing is
  // written.
  if (TranslatePeripheralCall(nullptr, callText, types, -1, nullptr, cText, 0) == kCallFailed) return;
  WriteSystemCall(callText, cText);
}

// A translated System call: the call as compiled, then its C text.
void CParser::WriteSystemCall(const std::string& callText, const std::string& cText) {
  code_->EmitLine("//" + callText, true, lastToken_->line);
  code_->EmitLine("_EIDI(); " + cText + ";", true, lastToken_->line);
}

// A System function with an argument definition: the argument check decides
// how the arguments are written; lcdin and lcdout make one call per item.
void CParser::WriteCheckedSystemCall(const std::string& name, const std::string& definition,
                                     const CallArguments& call) {
  std::int32_t kinds[kArgumentListSize];
  BuildArgumentKindList(kinds);
  std::string args = call.args;
  const bool perItem = plat::EqualsNoCase(name, "lcdin") || plat::EqualsNoCase(name, "lcdout");
  // Only lcdin and lcdout with a bracketed list are split into one call per item; anything else is
  // one checked call.
  if (!perItem || args.find('[') == std::string::npos || args.find(']') == std::string::npos) {
    CheckAndWriteCall(name, definition, call.types, args, kinds, call.signs, call.optionItems);
    return;
  }
  // The items come from the first "[" to the last "]" of the arguments, and their tags from the
  // first "[" to the first "]" of the type text.
  const std::vector<std::string> items = SplitArgumentItems(Between(args, true));
  const std::vector<std::string> tags = SplitArgumentItems(Between(call.types, false));
  const std::string leadingTypes = call.types.substr(0, call.types.find('['));
  const std::vector<std::string> leading = SplitArgumentItems(args);
  // The second leading argument is the base offset each per-item call adds k to.
  const std::string second = leading.size() > 1 ? leading[1] : std::string();
  std::size_t signAt = 0;
  // k counts the written calls. For example, with a second argument of 5, a two-character string
  // item then a number give offsets (5)+0, (5)+1 and (5)+2.
  int k = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string tag = i < tags.size() ? tags[i] : std::string();
    // The sign letter of the item; every call the item makes takes it.
    const std::string sign = signAt < call.signs.size() ? call.signs.substr(signAt++, 1) : std::string();
    std::int32_t list[kArgumentListSize];
    std::copy(std::begin(kinds), std::end(kinds), std::begin(list));
    if (tag == "STRING") {
      // Each character call sets kind entry 2 to 1 and is tagged [INT], whatever the item's own
      // tag.
      list[2] = 1;
      for (const std::string& c : LiteralCharacters(items[i])) {
        // An empty character from LiteralCharacters is reported and skipped, and k does not
        // advance.
        if (c.empty()) {
          ReportSemanticError("double byte character is not supported yet");
          continue;
        }
        // args is rebuilt on each call, but always keeps the original first argument at its front.
        const std::string first = SplitArgumentItems(args).front();
        args = first + ",(" + second + ")+" + std::to_string(k++) + ",[" + c + "]";
        CheckAndWriteCall(name, definition, leadingTypes + "[INT]", args, list, sign);
      }
    } else {
      const std::size_t entry = 2 + i;
      // Item i's kind is kinds[2 + i]; past the list it is 255.
      list[2] = entry < kArgumentListSize ? kinds[entry] : 255;
      const std::string first = SplitArgumentItems(args).front();
      args = first + ",(" + second + ")+" + std::to_string(k++) + ",[" + items[i] + "]";
      CheckAndWriteCall(name, definition, leadingTypes + "[" + tag + "]", args, list, sign);
    }
  }
}

// One checked call: the checker's pattern rewrites the arguments, the catalog
// translates the call.
void CParser::CheckAndWriteCall(const std::string& name, const std::string& definition, const std::string& types,
                                std::string& args, const std::int32_t (&list)[kArgumentListSize],
                                const std::string& signs, const std::vector<OptionItem>& optionItems) {
  std::string pattern;
  const std::uint8_t r = CheckArguments(types, definition, pattern);
  if (r == kBadFormat) return ReportSemanticError("Incorrect argument format");
  if (r != 0) return ReportSemanticError("incorrect parameter " + std::to_string(r));
  // The checker's pattern decides how MergeListItems lays out each argument.
  args = MergeListItems(args, pattern);
  // The merge ends every item with ","; the call text ends with its last argument.
  if (!args.empty() && args.back() == ',') args.pop_back();
  const std::string callText = name + "(" + args + ")";
  std::string cText;
  // Mode 1 passes the sign letters, unlike the unchecked path.
  if (TranslatePeripheralCall(nullptr, callText, list, -1, &signs, cText, 1) == kCallFailed) return;
  for (const OptionItem& item : optionItems) {
    const std::string& p = item.placeholder;
    // The sent statement is replaced if present; its absence is not an error.
    ReplaceStatement(cText, item.sent, item.write);
    // A placeholder's read is replaced only where the translator wrote this exact read statement;
    // otherwise the item is skipped.
    if (p.empty() || !ReplaceStatement(cText, "_I2C_READ_VALUE(&" + p + ", sizeof(" + p + "));", item.read)) continue;
    // A read statement with no read text stops the call: nothing is written.
    if (item.read.empty()) return ReportSemanticError(name + " fills variables: '" + item.text + "' is none");
  }
  WriteSystemCall(callText, cText);
}

// MethodCall = "." Identifier ["("] ActualParameters [")"]
void CParser::ParseMethodCallStatement(const std::string& objectName, bool callStatement) {
  // Consumes the ".".
  Get();
  const CSymbol* object = symbols_->Find(objectName, true);
  const bool peripheral = object->kind == kKindPeripheral;
  if (!peripheral) ReportSemanticError("syntax error; found '.'");
  std::string method, source;
  ParseIdentifier(method, source);
  CallArguments call;
  KeptResultsScope kept(*this);
  // Both flags are set for this argument list only and restored afterwards: digitsOfOwnWidth_
  // picks Place::kOwnWidth, and unnamedWholeNumbers_ makes untyped parameters whole numbers.
  const bool outerDigits = std::exchange(digitsOfOwnWidth_, plat::EqualsNoCase(method, "displayhex") ||
                                                                plat::EqualsNoCase(method, "displaybin"));
  const bool outerWhole = std::exchange(unnamedWholeNumbers_, !IsDisplayMethod(method));
  // An empty called name makes ParseActualParameters treat the method as a run-time routine, not a
  // procedure.
  const Parentheses p =
      ParseParenthesisedArguments("", call, false, peripheral ? MethodDefinition(object->text, method) : "",
                                  peripheral ? RoutineParameterTypes(object->text, method) : std::span<const int>());
  unnamedWholeNumbers_ = outerWhole;
  digitsOfOwnWidth_ = outerDigits;
  std::int32_t types[kArgumentListSize];
  BuildArgumentTypeList(types);
  CodeWideConstants(types);
  if (p.open != p.close || (callStatement && !p.open && !call.args.empty()))
    ReportSemanticError("syntax error; '(' and ')' expected");
  kept.Copy();
  if (!peripheral) return;
  const PeripheralTarget target{object->text, objectName, object->type};
  OpenBuiltArguments(call);
  const BuiltArgumentsScope built{*this, call};
  // Display methods write their own code and comment line.
  if (IsDisplayMethod(method)) return ParseDisplayMethod(target, method, call, types);
  const MethodCall methodCall{method, argumentTexts_};
  code_->EmitLine("//" + methodCall.Text(), true, lastToken_->line);
  WritePeripheralCall(target, methodCall, types);
}

// The argument definition of a peripheral's method; empty without one.
std::string CParser::MethodDefinition(const std::string& moduleType, const std::string& method) {
  std::string definition;
  // Without a module type or a module definition the result is empty, which gives no choice words.
  if (moduleType.empty() || !ModuleDefinitionExists(moduleType)) return definition;
  catalog::GetArgDefine(moduleType, method, definition);
  return definition;
}

// One translated call of a peripheral's method, written as a statement.
void CParser::WritePeripheralCall(const PeripheralTarget& target, const MethodCall& call,
                                  const std::int32_t (&types)[kArgumentListSize]) {
  std::string cText;
  if (TranslateMethodCall(target.moduleType, call, types, target.id, cText) == kCallFailed) return;
  // The peripheral is marked used only after a successful translation.
  MarkPeripheralUsed(target.objectName);
  code_->EmitLine("_EIDI(); " + cText + ";", true, lastToken_->line);
}

}  // namespace brisbc
