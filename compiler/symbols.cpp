#include "symbols.h"

#include <algorithm>

#include "catalog_bridge.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

CSymbolTable::CSymbolTable(CParser& parser) : parser_(parser) { undefObj_.name = "undef"; }

void CSymbolTable::OpenScope() {
  scopes_.emplace_back().bound = std::move(spareBound_);
  spareBound_.clear();
  ++curLevel_;
}

void CSymbolTable::CloseScope() {
  if (scopes_.empty()) return;
  Scope& scope = scopes_.back();
  for (auto slot = scope.bound.rbegin(); slot != scope.bound.rend(); ++slot) **slot = (**slot)->shadowed;
  spare_.splice(spare_.end(), scope.symbols);
  scope.bound.clear();
  spareBound_ = std::move(scope.bound);
  scopes_.pop_back();
  --curLevel_;
}

CSymbol* CSymbolTable::NewObj(const std::string& name, int kind, int type, std::string_view text) {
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
  const bool first = !visible || visible->level != curLevel_;
  if (!first) parser_.ReportSemanticError("name declared twice");
  if (first) {
    added.shadowed = visible;
    visible = &added;
    // A procedure's scope binds a handful of names: room for them at once.
    if (scope.bound.empty()) scope.bound.reserve(8);
    scope.bound.push_back(&visible);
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
  return &undefObj_;
}

void CSymbolTable::Remove(const std::string& name) {
  const std::string lowered = plat::ToLowerAscii(name);
  CSymbol** const slot = visible_.Find(lowered);
  if (!slot || !*slot) return;
  CSymbol*& visible = *slot;
  CSymbol* const removed = visible;
  CSymbol* const hidden = removed->shadowed;
  Scope& scope = scopes_[static_cast<std::size_t>(removed->level)];
  CSymbol* next = nullptr;
  for (auto s = scope.symbols.begin(); s != scope.symbols.end();) {
    if (&*s == removed) {
      s = scope.symbols.erase(s);
      continue;
    }
    if (!next && s->name == lowered) next = &*s;  // a name declared twice stays findable
    ++s;
  }
  if (next) {
    next->shadowed = hidden;
    visible = next;
    return;
  }
  visible = hidden;
  scope.bound.erase(std::find(scope.bound.begin(), scope.bound.end(), &visible));
}

}  // namespace brisbc
