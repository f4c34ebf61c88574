#include "symbols.h"

#include "catalog_bridge.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

CSymbolTable::CSymbolTable(CParser& parser) : parser_(parser) { undefObj_.name = "undef"; }

void CSymbolTable::OpenScope() {
  scopes_.emplace_back();
  ++curLevel_;
}

void CSymbolTable::CloseScope() {
  if (scopes_.empty()) return;
  scopes_.pop_back();
  --curLevel_;
}

CSymbol* CSymbolTable::NewObj(const std::string& name, int kind, int type, const std::string& text) {
  if (scopes_.empty()) OpenScope();
  CSymbol symbol;
  symbol.name = plat::ToLowerAscii(name);
  symbol.kind = kind;
  symbol.type = type;
  symbol.level = curLevel_;
  if (kind == kKindPeripheral) symbol.text = text;
  std::list<CSymbol>& scope = scopes_.back();
  for (const CSymbol& other : scope)
    if (plat::EqualsNoCase(other.name, symbol.name)) parser_.ReportSemanticError("name declared twice");
  scope.push_back(std::move(symbol));
  return &scope.back();
}

CSymbol* CSymbolTable::Find(const std::string& name, bool report) {
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
    for (CSymbol& symbol : *scope)
      if (plat::EqualsNoCase(symbol.name, name)) return &symbol;
  if (report) {
    std::string typeText;
    if (catalog::GetVariableDefine(name, typeText) == catalog::kDone)
      return NewObj(name, kKindVariable, TypeCodeOfName(typeText));
    parser_.ReportSemanticError(name + " is undeclared");
  }
  return &undefObj_;
}

void CSymbolTable::Remove(const std::string& name) {
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
    for (auto it = scope->begin(); it != scope->end(); ++it)
      if (plat::EqualsNoCase(it->name, name)) {
        scope->erase(it);
        return;
      }
}

}  // namespace brisbc
