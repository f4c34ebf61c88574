/*
 * Answers lookups against the shared module archives fetched through SharedModuleArchive: whether
 * a System method's argument is an option list, a System variable's type text, a method's argument
 * definition and a function's parameter-check text. Names are compared case-insensitively on ASCII
 * letters only, and the first matching record decides. Each lookup with an out-parameter clears it
 * before fetching the archive, so any failure leaves it empty. Results are status codes cast to a
 * 32-bit integer.
 */
#include "catalog/system_lookups.h"

#include "catalog/expansion_support.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"

namespace catalog {

// The position is zero-based while the mark is one-based, so position 0 looks for "?ARG1 OPTION".
// Only the first method whose head matches is searched. A missing archive, a negative position or
// no matching method gives false.
bool IsOptionListArgument(std::u16string_view name, std::int32_t position) {
  const auto system = SharedModuleArchive("System");
  if (!system || position < 0) return false;
  const std::u16string mark = u"?ARG" + FieldToWide(std::to_string(position + 1)) + u" OPTION";
  for (const auto& r : system->methods)
    if (FieldEqualsNoCase(r.head, name)) return FindNoCase(FieldToWide(r.templateText), mark, 0) != std::u16string::npos;
  return false;
}

namespace {

// A System variable's name in the archive is wide; the text asked may be either.
bool SameName(std::u16string_view name, std::u16string_view text) { return EqualsNoCase(name, text); }
bool SameName(std::u16string_view name, std::string_view text) { return FieldEqualsNoCase(text, name); }

// The first record with a matching name wins, so with both TIMER and timer listed, "timer" gets
// TIMER's type. A type text that is too long returns kTextTooLong without looking at later
// records.
template <class Text>
std::int32_t VariableDefineOf(Text name, std::u16string& typeText) {
  typeText.clear();
  const auto system = SharedModuleArchive("System");
  if (!system) return static_cast<std::int32_t>(kArchiveMissing);
  for (const auto& r : system->returnTypes) {
    if (!SameName(r.name, name)) continue;
    if (r.typeName.size() > kMaxVariableTypeText) return static_cast<std::int32_t>(kTextTooLong);
    typeText = r.typeName;
    return static_cast<std::int32_t>(kResultOk);
  }
  return static_cast<std::int32_t>(kNoSystemVariable);
}

template <class Text>
std::int32_t ArgDefineOf(std::string_view moduleName, Text callText, std::u16string& definition) {
  using Char = typename Text::value_type;
  definition.clear();
  const auto module = SharedModuleArchive(moduleName);
  if (!module) return static_cast<std::int32_t>(kArchiveMissing);
  // The function name ends at the first '(' or, if there is none, at the first space: "delay 10"
  // gives "delay" and "(x)" gives the empty name. Text with neither is taken whole.
  auto cut = callText.find(Char('('));
  if (cut == Text::npos) cut = callText.find(Char(' '));
  const Text function = callText.substr(0, cut);
  const bool system = FieldEqualsNoCase(moduleName, u"System");
  for (const auto& r : module->argDefines) {
    if (FieldEqualsNoCase(r.name, function)) {
      definition = FieldToWide(r.text);
      return static_cast<std::int32_t>(kResultOk);
    }
  }
  // A peripheral module answers for the methods it describes only.
  if (!system) return static_cast<std::int32_t>(kNoSuchMethod);
  // Only System falls back to its method heads, so a method listed without an argument definition
  // answers kResultOk with an empty definition.
  for (const auto& r : module->methods)
    if (FieldEqualsNoCase(r.head, function)) return static_cast<std::int32_t>(kResultOk);
  return static_cast<std::int32_t>(kNoSuchMethod);
}

}  // namespace

std::int32_t GetVariableDefine(std::u16string_view name, std::u16string& typeText) {
  return VariableDefineOf(name, typeText);
}

std::int32_t GetVariableDefine(std::string_view name, std::u16string& typeText) {
  return VariableDefineOf(name, typeText);
}

std::int32_t GetArgDefine(std::string_view moduleName, std::u16string_view callText, std::u16string& definition) {
  return ArgDefineOf(moduleName, callText, definition);
}

std::int32_t GetArgDefine(std::string_view moduleName, std::string_view callText, std::u16string& definition) {
  return ArgDefineOf(moduleName, callText, definition);
}

std::int32_t GetParamCheck(std::string_view moduleName, std::string_view function, std::u16string& types) {
  types.clear();
  const auto module = SharedModuleArchive(moduleName);
  if (!module) return static_cast<std::int32_t>(kArchiveMissing);
  for (const auto& r : module->paramChecks) {
    if (!FieldEqualsNoCase(r.name, function)) continue;
    // The caller's buffer holds 4096 bytes.
    if (r.checkText.size() > kMaxParamCheckText) return static_cast<std::int32_t>(kTextTooLong);
    types = FieldToWide(r.checkText);
    return static_cast<std::int32_t>(kResultOk);
  }
  return static_cast<std::int32_t>(kNoSuchMethod);
}

}  // namespace catalog
