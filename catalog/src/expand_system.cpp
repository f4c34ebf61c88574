/*
 * Expands a call to a System module method into C text, statement by statement from the method's
 * template. After the System archive, its parameter definitions and the method are found, each
 * statement is either conditional on an argument ("?ARGn then:else"), substituted in full
 * ("%ARG"), or plain, which only a call without arguments may use. Each substituted expansion is
 * checked by MarkerToCode, and the first failing code ends the call with no text; failures before
 * the loop give empty text.
 */
#include <optional>

#include "call_frame.h"
#include "catalog/call_definitions.h"
#include "catalog/expand_call.h"
#include "catalog/expand_template.h"
#include "catalog/expansion_support.h"
#include "catalog/formatter_option_list.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"
#include "expansion_text.h"

namespace catalog {
namespace {

CallText Fail(std::uint32_t code) { return {static_cast<std::int32_t>(code), std::nullopt}; }
CallText FailEmpty(std::uint32_t code) { return {static_cast<std::int32_t>(code), u""}; }

// "?ARGn then:else" adds "then" when argument n is given, "else" when it is
// written empty, and nothing when the call does not reach it.
std::optional<std::u16string> ConditionalText(std::u16string_view rest, const std::u16string& argument) {
  const auto colon = rest.find(u':');
  // Example: rest "x=1:x=0" gives "x=1" for argument "5" and "x=0" for " ", the single space
  // standing for an argument written empty; rest "x=1" gives nothing for " ", and is returned
  // untrimmed otherwise.
  if (argument != u" ") return colon == std::u16string_view::npos ? std::u16string(rest) : Trim(rest.substr(0, colon));
  if (colon == std::u16string_view::npos) return std::nullopt;
  return Trim(rest.substr(colon + 1));
}

}  // namespace

CallText ExpandSystemCall(std::u16string_view target, std::int32_t* returnType, CModule& module,
                          std::u16string_view call) {
  if (LoadModuleArchive("System", module) != kResultOk) return FailEmpty(kArchiveMissing);
  CallParts parts = CutCall(call);
  if (parts.cut) {
    parts.name = Trim(parts.name);
    parts.arguments = Trim(parts.arguments);
  }

  SystemParamLists lists;
  if (const auto code = ParseSystemParamDefs(module, lists); code != kResultOk) return FailEmpty(code);
  const MethodRecord* method = FindSystemMethod(module, parts.name);
  if (!method) return FailEmpty(kNoSystemMethod);
  if (returnType) *returnType = method->returnTypeId;

  const std::u16string argumentText = StripArgumentText(parts.arguments);
  const std::vector<std::u16string> arguments = CallArguments(argumentText);
  std::u16string text;
  for (const std::u16string& raw : TemplateStatements(*method)) {
    const std::u16string statement = TrimEnds(raw, u" \t", u"");
    std::u16string expansion;
    if (statement.find(u"?ARG") != std::u16string::npos) {
      const auto space = statement.find(u' ');
      const std::u16string head = statement.substr(0, space);
      const std::u16string rest = space == std::u16string::npos ? std::u16string() : statement.substr(space + 1);
      // Example: "?ARG2 ..." gives n 1, and rest here starts after the space.
      const std::int32_t n = (head.size() > 4 ? DecimalValue(std::u16string_view(head).substr(4)) : 0) - 1;
      const std::u16string* argument = ArgumentAt(arguments, n);
      // Conditions on arguments the call does not reach are skipped.
      if (!argument) continue;
      const auto filled = ConditionalText(rest, *argument);
      if (!filled) continue;
      // "OPTION" anywhere in the chosen text hands argument n and all arguments to the option
      // formatters instead of substituting the text.
      expansion = filled->find(u"OPTION") != std::u16string::npos
                      ? ExpandOptionFormatters(static_cast<std::size_t>(n), arguments, module, parts.name, lists.params)
                      : ExpandSystemArguments(parts.name, *filled, arguments, lists.params);
    } else if (statement.find(u"%ARG") != std::u16string::npos) {
      expansion = ExpandSystemArguments(parts.name, statement, arguments, lists.params);
    } else {
      // A statement without placeholders belongs to a call without arguments.
      if (!argumentText.empty()) return Fail(kIncorrectArg);
      text += statement;
      continue;
    }
    if (const auto code = MarkerToCode(expansion); code != kResultOk) return Fail(code);
    text += expansion;
  }
  return FinishCall(std::move(text), target);
}

}  // namespace catalog
