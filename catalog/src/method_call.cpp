#include "catalog/method_call.h"

#include <algorithm>
#include <vector>

#include "catalog/expand_call.h"
#include "catalog/expansion_support.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "catalog/string_parser.h"
#include "catalog/wide_text.h"

namespace catalog {
namespace {

CallText Done(std::int32_t result, std::optional<std::u16string> out = std::nullopt) {
  return {result, std::move(out)};
}

// The text handed back must fit the caller's buffer; a longer one is refused
// rather than cut.
CallText Finish(std::u16string text) {
  if (text.size() > kMaxCallText) return Done(kTextTooLong, u"");
  return Done(kResultOk, std::move(text));
}

struct SplitCall {
  std::u16string name;
  std::u16string arguments;  // begins with the "(" or space it was cut at
};

// At the first "(", else at the first space; the name is not trimmed.
SplitCall SplitNameAndArguments(std::u16string_view call) {
  auto cut = call.find(u'(');
  if (cut == std::u16string_view::npos) cut = call.find(u' ');
  if (cut == std::u16string_view::npos) return {std::u16string(call), {}};
  return {std::u16string(call.substr(0, cut)), std::u16string(call.substr(cut))};
}

const MethodRecord* FindMethod(const CModule& module, std::u16string_view name, bool dropUnderscores) {
  for (const auto& r : module.methods) {
    std::u16string head = FieldToWide(r.head);
    if (dropUnderscores && !head.empty() && head[0] == u'_') head.erase(0, head.find_first_not_of(u'_'));
    if (EqualsNoCase(head, name)) return &r;
  }
  return nullptr;
}

// Loads the module and finds the method that the call names; null with
// `failure` set when either is missing.
const MethodRecord* LoadAndFindMethod(CModule& module, std::string_view moduleName, std::u16string_view name,
                                      bool dropUnderscores, CallText& failure) {
  if (LoadModuleArchive(moduleName, module) != kResultOk) {
    failure = Done(kArchiveMissing, u"");
    return nullptr;
  }
  const MethodRecord* method = FindMethod(module, name, dropUnderscores);
  if (!method) failure = Done(kNoSuchMethod, u"");
  return method;
}

std::u16string Placeholder(std::size_t n) { return u"%ARG" + FieldToWide(std::to_string(n)) + u"%"; }

// Every argument needs its placeholder, in an unbroken run from 1.
bool PlaceholdersMatch(const std::u16string& text, std::size_t argumentCount) {
  std::size_t found = 0;
  while (found < argumentCount && text.find(Placeholder(found + 1)) != std::u16string::npos) ++found;
  return found == argumentCount;
}

void FillModuleIdAndTarget(std::u16string& text, std::int32_t moduleId, std::u16string_view target) {
  if (moduleId != -1) ReplaceAll(text, u"%MID%", FieldToWide(std::to_string(moduleId)));
  if (!target.empty()) ReplaceAll(text, u"%FUNC%", target);
  else ReplaceAll(text, u"%FUNC%=", u"");
}

}  // namespace

namespace {

// The "typeof<kind> %ARGn%" expressions of a template, each replaced by the
// constant that encodes the requested and the actual type before any argument
// text is put in, so that an argument's own text (a quoted comma, a call with
// arguments) cannot cut an expression. False when a type does not fit.
bool ReplaceTemplateTypeOfs(std::u16string& text, const std::int32_t* typeList) {
  for (std::size_t from = 0;;) {
    const auto at = FindNoCase(text, u"TYPEOF", from);
    if (at == std::u16string::npos) return true;
    std::size_t end = at;
    while (end < text.size() && ((text[end] | 0x20) >= u'a' && (text[end] | 0x20) <= u'z')) ++end;
    const std::u16string word = text.substr(at, end - at);
    std::size_t pos = end;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
    std::int32_t number = 0;
    std::size_t after = pos;
    if (text.compare(pos, 4, u"%ARG") == 0) {
      after = pos + 4;
      while (after < text.size() && text[after] >= u'0' && text[after] <= u'9')
        number = number * 10 + (text[after++] - u'0');
      if (after < text.size() && text[after] == u'%') ++after;
    }
    if (number == 0) return false;
    const std::u16string value = TypeOfConversionText(typeList, number - 1, word);
    if (value.empty()) return false;
    text.replace(at, after - at, value);
    from = at + value.size();
  }
}

// The items of an argument definition, split at commas outside brackets.
std::vector<std::u16string> DefinitionItems(std::u16string_view definition) {
  std::vector<std::u16string> items(1);
  int depth = 0;
  for (char16_t c : definition) {
    if (c == u'[') ++depth;
    if (c == u']' && depth > 0) --depth;
    if (c == u',' && depth == 0) items.emplace_back();
    else items.back() += c;
  }
  return items;
}

// A method argument that is a word of the choice its definition makes at that
// place ("SetFont=[SMALL|LARGE]") takes the value the module gives the word.
void ReplaceChoiceWords(const CModule& module, std::u16string_view method, std::vector<std::u16string>& arguments) {
  for (const auto& definition : module.argDefines) {
    if (!FieldEqualsNoCase(definition.name, method)) continue;
    const std::vector<std::u16string> items = DefinitionItems(FieldToWide(definition.text));
    for (std::size_t n = 0; n < arguments.size() && n < items.size(); ++n) {
      const std::u16string item = Trim(items[n]);
      if (item.size() < 2 || item.front() != u'[' || item.back() != u']') continue;
      CStringParser words;
      const int count = words.Parse(item.substr(1, item.size() - 2), CatalogListOptions(u'|'));
      const std::u16string argument = Trim(arguments[n]);
      for (int w = 0; w < count; ++w) {
        if (!EqualsNoCase(Trim(words.Item(w)), argument)) continue;
        for (const auto& value : module.otherFunctions)
          if (FieldEqualsNoCase(value.name, argument)) arguments[n] = FieldToWide(value.text);
      }
    }
    return;
  }
}

// Steps shared by both entries once the arguments are known one by one.
CallText TranslateArguments(CModule& module, std::string_view moduleName, std::u16string_view name,
                            std::vector<std::u16string> arguments, std::u16string_view target,
                            const std::int32_t* typeList, std::int32_t moduleId, std::int32_t* returnType,
                            bool choiceWords) {
  CallText failure;
  const MethodRecord* method = LoadAndFindMethod(module, moduleName, name, true, failure);
  if (!method) return failure;
  if (returnType) *returnType = method->returnTypeId;

  std::u16string text = FieldToWide(method->templateText);
  FillModuleIdAndTarget(text, moduleId, target);

  if (!PlaceholdersMatch(text, arguments.size())) return Done(kIncorrectArg);
  if (!ReplaceTemplateTypeOfs(text, typeList)) return Done(kTypeOfMismatch);
  if (choiceWords) ReplaceChoiceWords(module, name, arguments);
  for (std::size_t n = 1; n <= arguments.size(); ++n) {
    const std::u16string key = Placeholder(n);
    if (ArgumentType(typeList, static_cast<int>(n - 1)) == kNoArgumentType || text.find(key) == std::u16string::npos)
      continue;
    ReplaceAll(text, key, u"(" + Trim(arguments[n - 1]) + u")");
  }
  if (text.find(u"%ARG") != std::u16string::npos) return Done(kIncorrectArg, u"");
  return Finish(std::move(text));
}

}  // namespace

CallText TranslateMethodCallEx2(std::string_view moduleName, std::u16string_view call, std::u16string_view target,
                                const std::int32_t* typeList, std::int32_t moduleId, std::int32_t* returnType) {
  CModule module;
  // Bus statements and system functions are expanded from "System".
  if (StartsWithNoCase(call, u"I2C")) return ExpandI2CCall(typeList, returnType, module, call, target);
  if (StartsWithNoCase(call, u"SER")) return ExpandSerialCall(typeList, returnType, module, call, target);
  if (moduleName.empty()) return ExpandSystemCall(target, returnType, module, call);
  const SplitCall split = SplitNameAndArguments(call);
  std::vector<std::u16string> arguments;
  // An argument that is not whole would give C that does not compile.
  if (!SplitCallArgumentList(split.arguments, arguments)) return Done(kIncorrectArg, u"");
  return TranslateArguments(module, moduleName, split.name, arguments, target, typeList, moduleId, returnType, false);
}

CallText TranslateMethodArguments(std::string_view moduleName, std::u16string_view method,
                                  const std::vector<std::u16string>& arguments, std::u16string_view target,
                                  const std::int32_t* typeList, std::int32_t moduleId, std::int32_t* returnType) {
  CModule module;
  return TranslateArguments(module, moduleName, method, arguments, target, typeList, moduleId, returnType, true);
}

CallText TranslateMethodCallEx(std::string_view moduleName, std::u16string_view call, std::u16string_view target,
                               std::int32_t moduleId, std::int32_t* returnType) {
  CModule module;
  if (moduleName.empty()) return ExpandSystemCall(target, returnType, module, call);
  CallText failure;
  const SplitCall split = SplitNameAndArguments(call);
  const MethodRecord* method = LoadAndFindMethod(module, moduleName, split.name, false, failure);
  if (!method) return failure;
  if (returnType) *returnType = method->returnTypeId;

  std::u16string text = FieldToWide(method->templateText);
  FillModuleIdAndTarget(text, moduleId, target);

  std::vector<std::u16string> arguments;
  if (!SplitCallArgumentList(split.arguments, arguments)) return Done(kIncorrectArg, u"");

  if (!PlaceholdersMatch(text, arguments.size())) return Done(kIncorrectArg);
  for (std::size_t n = 1; n <= arguments.size(); ++n) ReplaceAll(text, Placeholder(n), arguments[n - 1]);
  if (text.find(u"%ARG") != std::u16string::npos) return Done(kIncorrectArg, u"");
  return Finish(std::move(text));
}

CallText TranslateMethodCall(std::string_view moduleName, std::u16string_view call, std::int32_t moduleId) {
  CModule module;
  if (LoadModuleArchive(moduleName, module) != kResultOk) return Done(kArchiveMissing, u"");
  const auto paren = call.find(u'(');
  if (paren == std::u16string_view::npos) return Done(kNoParenthesis, u"");
  const MethodRecord* method = FindMethod(module, call.substr(0, paren), false);
  if (!method) return Done(kNoSuchMethod, u"");

  std::u16string text = FieldToWide(method->templateText);
  ReplaceAll(text, u"%MID%", FieldToWide(std::to_string(moduleId)));

  std::vector<std::u16string> arguments;
  if (!SplitCallArgumentList(call.substr(paren), arguments)) return Done(kIncorrectArg, u"");

  if (!PlaceholdersMatch(text, arguments.size())) return Done(kIncorrectArg, u"");
  for (std::size_t n = 1; n <= arguments.size(); ++n) ReplaceAll(text, Placeholder(n), Trim(arguments[n - 1]));
  return Finish(std::move(text));
}

}  // namespace catalog
