/*
 * Looks up entries in a module's loaded lists and maps between catalog type ids and type words.
 * Names are compared without regard to case, and the narrow archive fields are widened before
 * comparing. Nothing here loads a module: each lookup reads whatever the lists hold, and
 * FreeModuleObject empties them.
 */
#include "catalog/module.h"

#include <array>

#include "catalog/global_lists.h"
#include "catalog/wide_text.h"

namespace catalog {
namespace {

// The word is what GetTypeID matches without regard to case, and the name is what GetTypeString
// returns; for example "Word" gives id 4, which gives "WORD".
struct TypeWord {
  std::u16string_view word;
  std::u16string_view name;
};

// Index = catalog type id.
constexpr std::array<TypeWord, 11> kTypeWords = {{
    {u"boolean", u"BOOLEAN"}, {u"bit", u"BIT"},         {u"byte", u"BYTE"},   {u"short", u"SHORT"},
    {u"word", u"WORD"},       {u"integer", u"INTEGER"}, {u"dword", u"DWORD"}, {u"long", u"LONG"},
    {u"float", u"FLOAT"},     {u"real", u"REAL"},       {u"string", u"STRING"},
}};

}  // namespace

CModule::CModule(const std::string& path) : definitionPath(path) { ReadDefinitionFile({}); }

std::u16string CModule::GetTypeFromList(std::u16string_view name) const {
  for (const auto& r : returnTypes)
    if (EqualsNoCase(r.name, name)) return r.typeName;
  return {};
}

std::int32_t CModule::GetTypeID(std::u16string_view word) {
  for (std::size_t id = 0; id < kTypeWords.size(); ++id)
    if (EqualsNoCase(kTypeWords[id].word, word)) return static_cast<std::int32_t>(id);
  return -1;
}

std::u16string CModule::GetTypeString(std::int32_t id) {
  // Any id out of range, including the -1 that GetTypeID gives for an unknown word, yields the
  // text "Not Define".
  if (id < 0 || id >= static_cast<std::int32_t>(kTypeWords.size())) return u"Not Define";
  return std::u16string(kTypeWords[static_cast<std::size_t>(id)].name);
}

std::u16string CModule::EventAliasNameCheck(std::u16string_view name) const {
  for (const auto& r : eventAliases)
    if (EqualsNoCase(FieldToWide(r.alias), name)) return FieldToWide(r.eventName);
  // When no alias matches, the name comes back unchanged, so a caller may pass any event name
  // through.
  return std::u16string(name);
}

std::u16string CModule::GetFormatIOInfo(std::u16string_view) const { return {}; }

std::u16string CModule::GetFormatterFunction(std::u16string_view name, std::u16string_view kind) const {
  for (const auto& r : otherFunctions)
    if (EqualsNoCase(FieldToWide(r.name), name) && EqualsNoCase(FieldToWide(r.kind), kind))
      return FieldToWide(r.text);
  return {};
}

// Only the twelve lists are cleared; version, eventGroup, eventTotal and both paths keep their
// values.
void CModule::FreeModuleObject() {
  methods.clear();
  events.clear();
  argDefines.clear();
  returnTypes.clear();
  otherFunctions.clear();
  paramTypes.clear();
  eventAliases.clear();
  paramChecks.clear();
  i2cInFunctions.clear();
  i2cOutFunctions.clear();
  serInFunctions.clear();
  serOutFunctions.clear();
}

void CModule::InitialGlobalList() { InitialGlobalLists(); }

}  // namespace catalog
