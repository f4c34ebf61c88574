/*
 * Cuts a System call into its name and argument text, finds the call's [Method] entry, splits its
 * template and arguments, and finishes the expanded text. FinishCall comes last, turning a text
 * that is too long into an error code.
 */
#include "call_frame.h"

#include "catalog/expansion_support.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"

namespace catalog {

CallParts CutCall(std::u16string_view call) {
  auto cut = call.find(u'(');
  const auto space = call.find(u' ');
  // "Print(a)" gives "Print" and "(a)"; "Print a" gives "Print" and " a"; for "A b(c)" the space
  // comes first, giving "A" and " b(c)".
  if (cut == std::u16string_view::npos || (space != std::u16string_view::npos && space < cut)) cut = space;
  if (cut == std::u16string_view::npos) return {std::u16string(call), {}, false};
  return {std::u16string(call.substr(0, cut)), std::u16string(call.substr(cut)), true};
}

const MethodRecord* FindSystemMethod(const CModule& system, std::u16string_view name) {
  for (const MethodRecord& r : system.methods)
    if (EqualsNoCase(FieldToWide(r.head), name)) return &r;
  return nullptr;
}

std::vector<std::u16string> TemplateStatements(const MethodRecord& method) {
  std::vector<std::u16string> statements;
  // Tabs, spaces and double quotes are trimmed from both ends of the template before it is split.
  SplitFormatterArguments(u';', Trim(FieldToWide(method.templateText), u"\t \""), statements, false);
  return statements;
}

std::u16string StripArgumentText(std::u16string_view argumentText) {
  std::u16string text = Trim(argumentText);
  // Only one parenthesis is removed at each end: "((x))" becomes "(x)".
  if (!text.empty() && text.front() == u'(') text.erase(0, 1);
  if (!text.empty() && text.back() == u')') text.pop_back();
  return text;
}

std::vector<std::u16string> CallArguments(std::u16string_view argumentText) {
  std::vector<std::u16string> arguments;
  SplitFormatterArguments(u',', argumentText, arguments, false);
  return arguments;
}

CallText FinishCall(std::u16string text, std::u16string_view target) {
  // Without a target the assignment "%FUNC%=" is dropped, so the statement stands alone; a
  // "%FUNC%" with no "=" after it is kept.
  if (!target.empty()) ReplaceAll(text, u"%FUNC%", target);
  else ReplaceAll(text, u"%FUNC%=", u"");
  // The caller's buffer holds 4095 characters: a longer text is refused, not cut.
  if (text.size() > kMaxCallText) return {static_cast<std::int32_t>(kTextTooLong), u""};
  return {static_cast<std::int32_t>(kResultOk), std::move(text)};
}

}  // namespace catalog
