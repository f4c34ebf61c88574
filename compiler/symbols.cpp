/*
 * Keeps one chain of symbols per lower-case name: each slot of visible_ points to the innermost
 * declaration, and each symbol points to the one it hides. NewObj pushes onto a chain, CloseScope
 * pops what its scope bound, and Unlink and Reinstate splice a symbol out or back in. While
 * recording is on, NewObj and Remove log Changes so that TakeBack can undo them, last first, and
 * Redo can make them again. A scope's level is its index in scopes_, so a symbol's level also
 * finds its scope.
 */
#include "symbols.h"

#include <algorithm>
#include <iterator>

#include "catalog_bridge.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

// undefObj_ is what Find returns for a name it cannot resolve, so callers always get a symbol to
// read.
CSymbolTable::CSymbolTable(CParser& parser) : parser_(parser) { undefObj_.name = "undef"; }

void CSymbolTable::OpenScope() {
  Scope& scope = scopes_.emplace_back();
  scope.serial = ++scopesOpened_;
  // Takes over the vector capacity that the last closed scope left behind.
  scope.bound = std::move(spareBound_);
  spareBound_.clear();
  ++curLevel_;
}

void CSymbolTable::CloseScope() {
  if (scopes_.empty()) return;
  Scope& scope = scopes_.back();
  // Each slot this scope bound goes back to the symbol it hid, last bound first.
  for (auto slot = scope.bound.rbegin(); slot != scope.bound.rend(); ++slot) **slot = (**slot)->shadowed;
  // Splicing moves the list nodes without copying them, so NewObj can renew them later.
  spare_.splice(spare_.end(), scope.symbols);
  scope.bound.clear();
  spareBound_ = std::move(scope.bound);
  scopes_.pop_back();
  --curLevel_;
}

CSymbol* CSymbolTable::NewObj(const std::string& name, int kind, int type, std::string_view text) {
  // A declaration made before any scope is open lands in an implicit outermost scope at level 0.
  if (scopes_.empty()) OpenScope();
  Scope& scope = scopes_.back();
  // Built in its place in the scope: a symbol is large, and most are never moved.
  if (spare_.empty()) {
    scope.symbols.emplace_back();
  } else {
    scope.symbols.splice(scope.symbols.end(), spare_, spare_.begin());
    scope.symbols.back().Renew();
  }
  CSymbol& added = scope.symbols.back();
  added.name = plat::ToLowerAscii(name);
  added.kind = kind;
  added.type = type;
  added.level = curLevel_;
  if (kind == kKindPeripheral) added.text = text;
  // One look-up: the first symbol of a name declared twice in a scope stays the visible one.
  CSymbol*& visible = visible_.Slot(added.name);
  // The name is new here when no symbol has it, or when the visible one belongs to an outer level.
  // A repeated name is still stored in the scope, but it stays hidden.
  const bool first = !visible || visible->level != curLevel_;
  if (!first) parser_.ReportSemanticError("name declared twice");
  if (first) {
    added.shadowed = visible;
    visible = &added;
    // A procedure's scope binds a handful of names: room for them at once.
    if (scope.bound.empty()) scope.bound.reserve(8);
    scope.bound.push_back(&visible);
  }
  // Only the name, level and scope are logged; TakeBack fills in the full symbol when it undoes
  // the declaration.
  if (recording_) {
    Change& change = changes_.emplace_back();
    change.declared = true;
    change.symbol.name = added.name;
    change.symbol.level = added.level;
    change.scope = scope.serial;
  }
  return &added;
}

CSymbol* CSymbolTable::Find(const std::string& name, bool report) {
  // The parser passes lower-case names almost always: those are looked up without a copy.
  std::string lowered;
  const bool lower = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (!lower) lowered = plat::ToLowerAscii(name);
  const std::string& key = lower ? name : lowered;
  if (CSymbol* const* visible = visible_.Find(key); visible && *visible) return *visible;
  if (report) {
    std::string typeText;
    // For example, "const Word" is 10 characters, longer than the 6 of "const ", so it declares a
    // constant of type Word. A text of just "const " is not treated as a constant.
    if (catalog::GetVariableDefine(name, typeText) == catalog::kDone) {
      // "const <type>": a value of the target that the program reads only.
      constexpr std::string_view kConstant = "const ";
      const bool constant =
          typeText.size() > kConstant.size() && plat::EqualsNoCase(typeText.substr(0, kConstant.size()), kConstant);
      CSymbol* symbol =
          NewObj(name, kKindVariable, TypeCodeOfName(constant ? typeText.substr(kConstant.size()) : typeText));
      symbol->systemConstant = constant;
      return symbol;
    }
    parser_.ReportSemanticError(name + " is undeclared");
  }
  // Without `report`, an unknown name returns undefObj_ silently.
  return &undefObj_;
}

void CSymbolTable::Remove(const std::string& name) {
  CSymbol* const* const slot = visible_.Find(plat::ToLowerAscii(name));
  if (!slot || !*slot) return;
  CSymbol* const removed = *slot;
  Scope& scope = scopes_[static_cast<std::size_t>(removed->level)];
  // The full symbol is copied so that TakeBack can reinstate it.
  if (recording_) changes_.push_back({false, *removed, scope.serial});
  Unlink(scope, removed);
}

void CSymbolTable::Unlink(Scope& scope, CSymbol* removed) {
  CSymbol** const slot = visible_.Find(removed->name);
  CSymbol** link = slot;
  while (link && *link && *link != removed) link = &(*link)->shadowed;
  const bool seen = link && *link == removed;
  // These are read first because erase destroys the symbol.
  CSymbol* const hidden = removed->shadowed;
  const std::string name = removed->name;
  CSymbol* next = nullptr;
  for (auto s = scope.symbols.begin(); s != scope.symbols.end();) {
    if (&*s == removed) {
      s = scope.symbols.erase(s);
      continue;
    }
    if (!next && s->name == name) next = &*s;  // a name declared twice stays findable
    ++s;
  }
  // A symbol that is not on the chain is only erased from the list.
  if (!seen) return;
  if (next) {
    next->shadowed = hidden;
    *link = next;
    return;
  }
  *link = hidden;
  // The slot no longer belongs to this scope, so CloseScope must not reset it.
  if (const auto bound = std::find(scope.bound.begin(), scope.bound.end(), slot); bound != scope.bound.end())
    scope.bound.erase(bound);
}

void CSymbolTable::Reinstate(Scope& scope, const CSymbol& symbol) {
  CSymbol& added = scope.symbols.emplace_back(symbol);
  CSymbol** const slot = &visible_.Slot(added.name);
  CSymbol** link = slot;
  while (*link && (*link)->level > added.level) link = &(*link)->shadowed;
  if (*link && (*link)->level == added.level) {
    // Another of its name in the scope: it takes that one's place.
    added.shadowed = (*link)->shadowed;
  } else {
    added.shadowed = *link;
    scope.bound.push_back(slot);
  }
  *link = &added;
}

CSymbolTable::Scope* CSymbolTable::OpenScopeOf(const Change& change) {
  const auto level = static_cast<std::size_t>(change.symbol.level);
  // The serial keeps a change from touching a later scope that reopened at the same level.
  return level < scopes_.size() && scopes_[level].serial == change.scope ? &scopes_[level] : nullptr;
}

CSymbol* CSymbolTable::DeclaredIn(Scope& scope, const std::string& name) {
  CSymbol* last = nullptr;
  for (CSymbol& s : scope.symbols)
    if (s.name == name) last = &s;
  if (!last) return nullptr;
  // When there are duplicates, the one on the chain wins over the last declared.
  if (CSymbol* const* slot = visible_.Find(name))
    for (CSymbol* s = *slot; s; s = s->shadowed)
      if (s->level == last->level) return s;
  return last;
}

void CSymbolTable::Record(bool on) {
  recording_ = on;
  // Switching recording off discards the log, so marks taken earlier become void.
  if (!on) changes_.clear();
}

std::vector<CSymbolTable::Change> CSymbolTable::TakeBack(std::size_t mark) {
  std::vector<Change> taken;
  if (mark >= changes_.size()) return taken;
  taken.assign(std::make_move_iterator(changes_.begin() + static_cast<std::ptrdiff_t>(mark)),
               std::make_move_iterator(changes_.end()));
  changes_.resize(mark);
  // Unlink and Reinstate log nothing, so undoing never adds changes.
  for (auto change = taken.rbegin(); change != taken.rend(); ++change) {
    Scope* scope = OpenScopeOf(*change);
    if (!scope) continue;
    if (!change->declared) {
      Reinstate(*scope, change->symbol);
    } else if (CSymbol* symbol = DeclaredIn(*scope, change->symbol.name)) {
      // The current state of the symbol is saved so that Redo brings it back whole.
      change->symbol = *symbol;
      Unlink(*scope, symbol);
    }
  }
  return taken;
}

void CSymbolTable::Redo(const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    Scope* scope = OpenScopeOf(change);
    if (!scope) continue;
    if (change.declared) {
      Reinstate(*scope, change.symbol);
    } else if (CSymbol* symbol = DeclaredIn(*scope, change.symbol.name)) {
      Unlink(*scope, symbol);
    } else {
      continue;
    }
    // A change that was skipped, because its scope is closed or its symbol is gone, is not logged
    // again.
    if (recording_) changes_.push_back(change);
  }
}

}  // namespace brisbc
