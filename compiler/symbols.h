// CSymbolTable: the names a program declares, in nested scopes, compared
// without regard to case; undeclared names may be System variables.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "name_map.h"

namespace brisbc {

class CParser;

struct CSymbol {
  std::string name;  // lower case
  std::string text;  // module type name of a peripheral object
  int type = 0;      // type code; the peripheral id for a peripheral object
  int kind = 0;
  int level = 0;
  std::vector<std::int32_t> dimensions;
  int stringLength = 0;  // the declared length of a string
  int eepromAddress = 0;
  int elementSize = 0;
  bool byReference = false;  // a parameter that C holds as a pointer
  bool systemConstant = false;  // a named constant of the System definition
  std::string macroName;        // the C macro that holds a Const's value
  CSymbol* shadowed = nullptr;  // the symbol of its name in an outer scope that it hides

  // What a copy or a debug message moves: a string's declared length, an
  // array's last dimension.
  int DeclaredSize() const {
    if (stringLength > 0) return stringLength;
    return dimensions.empty() ? 0 : dimensions.back();
  }
  // As a new symbol, keeping the room its name and dimensions had.
  void Renew() {
    std::string keptName = std::move(name);
    std::vector<std::int32_t> keptDimensions = std::move(dimensions);
    *this = CSymbol{};
    keptName.clear();
    keptDimensions.clear();
    name = std::move(keptName);
    dimensions = std::move(keptDimensions);
  }
};

class CSymbolTable {
 public:
  explicit CSymbolTable(CParser& parser);

  void OpenScope();
  void CloseScope();
  CSymbol* NewObj(const std::string& name, int kind, int type, std::string_view text = {});
  // With `report`, an unknown name is asked of the catalog as a System
  // variable and declared on the spot, or reported as undeclared.
  CSymbol* Find(const std::string& name, bool report);
  void Remove(const std::string& name);
  int CurLevel() const { return curLevel_; }

  // A declaration or removal, recorded while a conditional block of the
  // preprocessor is open, so that a branch it drops leaves no name behind.
  struct Change {
    bool declared = false;
    CSymbol symbol;           // as it stood when it was taken back, or removed
    std::uint64_t scope = 0;  // the scope it was made in
  };
  void Record(bool on);
  std::size_t Recorded() const { return changes_.size(); }
  // Takes back the changes recorded after `mark`, the last first; returns
  // them in the order they were made. A change in a scope closed since stays.
  std::vector<Change> TakeBack(std::size_t mark);
  // Makes the changes again, in order, recording them.
  void Redo(const std::vector<Change>& changes);
  const CSymbol* Undefined() const { return &undefObj_; }

 private:
  CParser& parser_;
  CSymbol undefObj_;
  int curLevel_ = -1;
  // Innermost scope last; symbols of a scope in declaration order. A list
  // keeps every symbol at its address while its scope is open.
  struct Scope {
    std::uint64_t serial = 0;  // tells a scope from a later one at its level
    std::list<CSymbol> symbols;
    std::vector<CSymbol**> bound;  // the names whose visible symbol this scope set
  };
  std::vector<Scope> scopes_;
  // The symbols of closed scopes, renewed for the next ones: a procedure's
  // locals take no allocation once an earlier procedure had as many.
  std::list<CSymbol> spare_;
  std::vector<CSymbol**> spareBound_;
  // The visible symbol of each lower-case name (null once none is): one
  // look-up finds a name whatever the depth of scopes; each symbol keeps the
  // one it hides, which its scope's closing makes visible again.
  NameMap<CSymbol*> visible_;
  std::uint64_t scopesOpened_ = 0;
  bool recording_ = false;
  std::vector<Change> changes_;

  // The scope a change was made in, while it is open.
  Scope* OpenScopeOf(const Change& change);
  // The symbol of `name` declared in scope `level`: the visible one of that
  // scope, or else the last one declared there.
  CSymbol* DeclaredIn(Scope& scope, const std::string& name);
  // Takes a symbol out of its scope; the one of its name it hid is seen again.
  void Unlink(Scope& scope, CSymbol* removed);
  // A removed symbol put back into its scope, seen where that scope's symbol of its name would be.
  void Reinstate(Scope& scope, const CSymbol& symbol);
};

}  // namespace brisbc
