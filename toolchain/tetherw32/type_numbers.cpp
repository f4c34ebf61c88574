/*
 * Gives every type of the newly added modules a global number, so that structurally equal types in
 * different modules share one. Each global number keeps one representative (module, type index). A
 * new type is compared against the representatives in order, takes the number of the first that
 * matches, or else is appended as a new representative. The comparison recurses through base and
 * member types and treats a pair already under comparison as equal, which ends the recursion on
 * self-referring types. Basic numbers below kBasicTypeLimit stand for themselves.
 */
#include "type_numbers.h"

#include <set>
#include <tuple>

#include "platform/text.h"

namespace tether {
namespace {

using toolshared::TypeDefinition;

// Returns the first TYPDEF with that local number, or null when none defines it.
const TypeDefinition* FindType(const Module& module, std::uint8_t localNumber) {
  for (const TypeDefinition& t : module.types)
    if (t.localNumber == localNumber) return &t;
  return nullptr;
}

// Compares types structurally across modules. A pair already under comparison
// counts as equal, so types that refer to themselves end the recursion.
class TypeComparer {
 public:
  // Sticky: once set, the comparer's later results are not trusted, and NumberTypes gives up.
  bool undefined = false;  // a local number that no TYPDEF defines was met

  bool SameReference(const Module& ma, std::uint8_t a, const Module& mb, std::uint8_t b) {
    // A basic number matches only the very same number, never a defined type.
    if (a < kBasicTypeLimit || b < kBasicTypeLimit) return a == b;
    const TypeDefinition* ta = FindType(ma, a);
    const TypeDefinition* tb = FindType(mb, b);
    if (ta == nullptr || tb == nullptr) {
      undefined = true;
      return false;
    }
    return Same(ma, *ta, mb, *tb);
  }

  bool Same(const Module& ma, const TypeDefinition& a, const Module& mb, const TypeDefinition& b) {
    auto key = std::make_tuple(&ma, &a, &mb, &b);
    // A pair already on the stack is assumed equal; any real difference shows up in the outer
    // comparison.
    if (!underWay_.insert(key).second) return true;
    bool same = SameShape(ma, a, mb, b);
    // Erased on the way out, so a later comparison of the same pair is worked out afresh rather
    // than assumed.
    underWay_.erase(key);
    return same;
  }

 private:
  bool SameShape(const Module& ma, const TypeDefinition& a, const Module& mb, const TypeDefinition& b) {
    if (a.kind != b.kind) return false;
    // Only kinds that carry a count compare it.
    if (TypeDefinition::HasCount(a.kind) && a.count != b.count) return false;
    if (!TypeDefinition::HasMembers(a.kind)) return SameReference(ma, a.baseType, mb, b.baseType);
    if (a.members.size() != b.members.size()) return false;
    for (std::size_t i = 0; i < a.members.size(); ++i) {
      const toolshared::TypeMember& x = a.members[i];
      const toolshared::TypeMember& y = b.members[i];
      // Member names are compared without regard to case.
      if (x.kind != y.kind || !plat::EqualsNoCase(x.name, y.name)) return false;
      if (TypeDefinition::HasCount(x.kind) && x.count != y.count) return false;
      if (!SameReference(ma, x.type, mb, y.type)) return false;
    }
    return true;
  }

  std::set<std::tuple<const Module*, const TypeDefinition*, const Module*, const TypeDefinition*>> underWay_;
};

}  // namespace

bool NumberTypes(LinkTables& tables, std::size_t firstModule) {
  for (std::size_t m = firstModule; m < tables.modules.size(); ++m) {
    Module& module = tables.modules[m];
    module.globalTypes.assign(module.types.size(), 0);
    for (std::size_t t = 0; t < module.types.size(); ++t) {
      // A new comparer for each type, so the undefined flag from one type does not carry over to
      // the next.
      TypeComparer compare;
      std::uint16_t number = 0;
      for (std::size_t g = 0; g < tables.globalTypes.size() && number == 0; ++g) {
        auto [gm, gt] = tables.globalTypes[g];
        if (compare.Same(tables.modules[gm], tables.modules[gm].types[gt], module, module.types[t]))
          number = static_cast<std::uint16_t>(kFirstGlobalType + g);
        // Stops at once and leaves the remaining types of this and later modules unnumbered.
        if (compare.undefined) return false;
      }
      if (number == 0) {
        // With three representatives already, the new number is kFirstGlobalType + 3, and this
        // type becomes the fourth representative.
        number = static_cast<std::uint16_t>(kFirstGlobalType + tables.globalTypes.size());
        tables.globalTypes.emplace_back(m, t);
      }
      module.globalTypes[t] = number;
    }
  }
  return true;
}

std::optional<std::uint16_t> GlobalTypeNumber(const Module& module, std::uint8_t localNumber) {
  if (localNumber < kBasicTypeLimit) return localNumber;
  for (std::size_t t = 0; t < module.types.size(); ++t)
    if (module.types[t].localNumber == localNumber && t < module.globalTypes.size()) return module.globalTypes[t];
  return std::nullopt;
}

}  // namespace tether
