#include "catalog/system_lookups.h"

#include "catalog/expansion_support.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"

namespace catalog {

bool IsOptionListArgument(std::u16string_view name, std::int32_t position) {
  const auto system = SharedModuleArchive("System");
  if (!system || position < 0) return false;
  const std::u16string mark = u"?ARG" + FieldToWide(std::to_string(position + 1)) + u" OPTION";
  for (const auto& r : system->methods)
    if (FieldEqualsNoCase(r.head, name)) return FindNoCase(FieldToWide(r.templateText), mark, 0) != std::u16string::npos;
  return false;
}

std::int32_t GetVariableDefine(std::u16string_view name, std::u16string& typeText) {
  typeText.clear();
  const auto system = SharedModuleArchive("System");
  if (!system) return static_cast<std::int32_t>(kArchiveMissing);
  for (const auto& r : system->returnTypes) {
    if (!EqualsNoCase(r.name, name)) continue;
    if (r.typeName.size() > kMaxVariableTypeText) return static_cast<std::int32_t>(kTextTooLong);
    typeText = r.typeName;
    return static_cast<std::int32_t>(kResultOk);
  }
  return static_cast<std::int32_t>(kNoSystemVariable);
}

std::int32_t GetArgDefine(std::string_view moduleName, std::u16string_view callText, std::u16string& definition) {
  definition.clear();
  const auto module = SharedModuleArchive(moduleName);
  if (!module) return static_cast<std::int32_t>(kArchiveMissing);
  auto cut = callText.find(u'(');
  if (cut == std::u16string_view::npos) cut = callText.find(u' ');
  const std::u16string_view function = callText.substr(0, cut);
  const bool system = EqualsNoCase(FieldToWide(moduleName), u"System");
  for (const auto& r : module->argDefines) {
    if (FieldEqualsNoCase(r.name, function)) {
      definition = FieldToWide(r.text);
      return static_cast<std::int32_t>(kResultOk);
    }
  }
  // A peripheral module answers for the methods it describes only.
  if (!system) return static_cast<std::int32_t>(kNoSuchMethod);
  for (const auto& r : module->methods)
    if (FieldEqualsNoCase(r.head, function)) return static_cast<std::int32_t>(kResultOk);
  return static_cast<std::int32_t>(kNoSuchMethod);
}

}  // namespace catalog
