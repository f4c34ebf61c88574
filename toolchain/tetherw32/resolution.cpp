/*
 * Turns pass 1's local numbers into link-wide ones. ResolveTables runs by steps: resolvedModules
 * and resolvedPublics mark what earlier runs finished, so names, sections and types are numbered
 * only for new modules, and types are translated only for new publics. Externals of every module
 * are retried until something resolves them. An external takes the index of the first public of
 * its name, and a type that differs is reported without ending the link.
 */
#include "resolution.h"

#include "joining.h"
#include "platform/text.h"
#include "type_numbers.h"

namespace tether {
namespace {

// Global name numbers start at 1 and follow first appearance in link order, and a repeated name
// reuses its number. For example, module 1 with CODE, x gets 1, 2, and module 2 with x, CODE, y
// gets 2, 1, 3. Section name and class index 0 become 0.
void NumberNames(LinkTables& t, Module& module) {
  module.globalNames.clear();
  for (const std::string& name : module.names) {
    auto [it, added] = t.globalNameNumbers.emplace(name, static_cast<std::uint16_t>(t.globalNames.size() + 1));
    if (added) t.globalNames.push_back(name);
    module.globalNames.push_back(it->second);
    // The first name in link order that reads CODE (or DATA) in any case names the class.
    if (t.codeClass == 0 && plat::EqualsNoCase(name, "CODE")) t.codeClass = it->second;
    if (t.dataClass == 0 && plat::EqualsNoCase(name, "DATA")) t.dataClass = it->second;
  }
  for (Section& s : module.sections) {
    s.globalName = s.nameIndex ? module.globalNames[s.nameIndex - 1] : 0;
    s.globalClass = s.classIndex ? module.globalNames[s.classIndex - 1] : 0;
  }
}

// A local type with no global number gives the fatal L1033.
bool TranslateType(const Module& module, std::uint8_t local, std::uint16_t& global, LinkerMessages& messages) {
  std::optional<std::uint16_t> number = GlobalTypeNumber(module, local);
  if (!number) return messages.Fatal(1033, {std::string("GetGlobalTypeIndex()")});
  global = *number;
  return true;
}

}  // namespace

bool ResolveTables(LinkTables& t, LinkerMessages& messages) {
  const std::size_t firstModule = t.resolvedModules;
  for (std::size_t m = firstModule; m < t.modules.size(); ++m) NumberNames(t, t.modules[m]);
  if (!JoinSections(t, firstModule, messages)) return false;

  // A failure in numbering types gives the same L1033 text as TranslateType.
  if (!NumberTypes(t, firstModule)) return messages.Fatal(1033, {std::string("GetGlobalTypeIndex()")});

  for (std::size_t p = t.resolvedPublics; p < t.publics.size(); ++p) {
    Public& pub = t.publics[p];
    if (!TranslateType(t.modules[pub.module], pub.localType, pub.globalType, messages)) return false;
  }
  t.resolvedPublics = t.publics.size();
  t.resolvedModules = t.modules.size();

  // Earlier modules are walked again, so an external left open by an earlier run can be met by a
  // public added since.
  for (Module& module : t.modules) {
    for (External& e : module.externals) {
      if (e.resolvedTo) continue;
      auto it = t.firstPublic.find(e.name);
      if (it == t.firstPublic.end()) continue;
      if (!TranslateType(module, e.localType, e.globalType, messages)) return false;
      e.resolvedTo = it->second;
      const Public& pub = t.publics[it->second];
      // A mismatch is reported, but the external stays resolved to that public.
      if (e.globalType != pub.globalType)
        messages.SymbolTypeMismatch(pub.name, t.modules[pub.module].file, e.name, module.file);
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> UnresolvedExternals(const LinkTables& tables) {
  std::vector<std::pair<std::string, std::string>> unresolved;
  for (const Module& module : tables.modules)
    for (const External& e : module.externals)
      if (!e.resolvedTo) unresolved.emplace_back(e.name, module.file);
  return unresolved;
}

}  // namespace tether
