/*
 * Builds the call tree of data sections from each module's call relations. A callee is either a
 * section of the same module or an external resolved to a data section. LevelWalk then starts a
 * depth-first walk from each caller not yet reached, in link order, giving every section its
 * deepest level and refusing recursion.
 */
#include "call_tree.h"

#include <algorithm>
#include <optional>
#include <set>

namespace tether {
namespace {

// The callee an external stands for: the first data section named as the external.
// nullopt: the callee is dropped; false in `ok`: a fatal message was given.
std::optional<SectionKey> ExternalCallee(const LinkTables& t, const Module& module, std::uint16_t number, bool& ok,
                                         LinkerMessages& messages) {
  ok = true;
  // External numbers count from 1; a number past the list gives L1049.
  if (number > module.externals.size()) {
    ok = messages.Fatal(1049, {static_cast<long long>(number)});
    return std::nullopt;
  }
  auto it = t.globalNameNumbers.find(module.externals[number - 1].name);
  // An external without a global name number is dropped without a message.
  if (it == t.globalNameNumbers.end()) return std::nullopt;
  for (std::size_t m = 0; m < t.modules.size(); ++m) {
    const Module& other = t.modules[m];
    for (std::size_t s = 0; s < other.sections.size(); ++s) {
      const Section& section = other.sections[s];
      if (section.globalName == it->second && other.names[section.classIndex - 1] == "DATA")
        return SectionKey{m, static_cast<std::uint16_t>(s + 1)};
    }
  }
  // A named external matching no DATA section is fatal.
  ok = messages.Fatal(1051);
  return std::nullopt;
}

class LevelWalk {
 public:
  LevelWalk(const LinkTables& t, CallTree& tree, LinkerMessages& messages) : t_(t), tree_(tree), messages_(messages) {}

  bool Root(const SectionKey& key) {
    Raise(key, 1);
    return Visit(key, 1);
  }

 private:
  // Keeps the larger level, and appends the section to order when it is first seen.
  void Raise(const SectionKey& key, int level) {
    int& current = tree_.levels[key];
    if (level > current) current = level;
    if (level > tree_.deepest) tree_.deepest = level;
    if (seen_.insert(key).second) tree_.order.push_back(key);
  }

  bool Visit(const SectionKey& caller, int level) {
    // path_ holds the current call chain; a callee already on it means recursion, given as L1061.
    path_.insert(caller);
    for (const SectionKey& callee : tree_.callees[caller]) {
      if (path_.count(callee)) {
        const Module& m = t_.modules[callee.first];
        return messages_.Fatal(1061, {m.SectionName(m.sections[callee.second - 1])});
      }
      // Measured before Raise, which would enter the callee. A callee is walked again only when
      // its level grows, so the new depth reaches its own callees.
      const bool deeper = !tree_.Contains(callee) || tree_.levels[callee] < level + 1;
      Raise(callee, level + 1);
      if (deeper && tree_.IsCaller(callee) && !Visit(callee, level + 1)) return false;
    }
    path_.erase(caller);
    return true;
  }

  const LinkTables& t_;
  CallTree& tree_;
  LinkerMessages& messages_;
  std::set<SectionKey> path_;
  std::set<SectionKey> seen_;
};

}  // namespace

bool BuildCallTree(const LinkTables& t, CallTree& tree, LinkerMessages& messages) {
  std::vector<SectionKey> callers;  // link order
  for (std::size_t m = 0; m < t.modules.size(); ++m) {
    const Module& module = t.modules[m];
    for (const CallRelation& relation : module.callRelations) {
      const SectionKey caller{m, relation.caller};
      // Callers are kept in the order first met, and each callee is listed once per caller.
      if (!tree.IsCaller(caller)) callers.push_back(caller);
      std::vector<SectionKey>& list = tree.callees[caller];
      for (const auto& [kind, index] : relation.callees) {
        if (kind > 1) continue;  // no other kind of callee exists
        std::optional<SectionKey> callee = SectionKey{m, index};
        if (kind == 1) {
          bool ok = true;
          callee = ExternalCallee(t, module, index, ok, messages);
          if (!ok) return false;
        }
        if (callee && std::find(list.begin(), list.end(), *callee) == list.end()) list.push_back(*callee);
      }
    }
  }
  LevelWalk walk(t, tree, messages);
  // A caller first reached from an earlier root gets no walk of its own; a later root that calls
  // it raises it and walks it again.
  for (const SectionKey& caller : callers)
    if (!tree.Contains(caller) && !walk.Root(caller)) return false;
  return true;
}

}  // namespace tether
