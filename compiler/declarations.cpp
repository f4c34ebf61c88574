#include <utility>

#include "integer_operations.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kErrorInvalidLocal = 153;
constexpr int kErrorInvalidGlobal = 168;
// Constants are declared with this string length, whatever their type says.
constexpr int kConstantStringLength = 20;
}  // namespace

// GlobalDeclaration = (Enum | Directive | Peripheral | Const | Dim) StatementEnd
void CParser::ParseGlobalDeclaration() { ParseDeclaration(true); }

// LocalDeclaration = (Enum | Directive | Peripheral | Const | Dim) StatementEnd
void CParser::ParseLocalDeclaration() { ParseDeclaration(false); }

void CParser::ParseDeclaration(bool global) {
  assignTarget_.clear();
  if (!InTokenSet(10)) RefuseUnderUndecidedBranch("a declaration");
  if (LookaheadIs(kEnum)) {
    ParseEnum();
  } else if (InTokenSet(10)) {
    ParseDirective(global);
  } else if (LookaheadIs(kPeripheral)) {
    ParsePeripheralDeclaration();
    if (!global) ReportSemanticError("Module must be a global variable!");
  } else if (LookaheadIs(kConst)) {
    ParseConstStatement(global);
  } else if (LookaheadIs(kDim)) {
    ParseDimStatement(global);
  } else {
    ReportSyntaxError(global ? kErrorInvalidGlobal : kErrorInvalidLocal);
  }
  ParseStatementEnd();
}

// Const = "const" Group "=" Initializer {"," Group "=" Initializer}
void CParser::ParseConstStatement(bool global) {
  Expect(kConst);
  if (!global)
    ReportSemanticError("Const must be declared as global variable!");
  else if (!frontPart_)
    ReportSemanticError("constant declaration must be in front of the program");
  for (bool first = true; first || LookaheadIs(kComma); first = false) {
    if (!first) Get();
    std::vector<DeclaratorItem>& items = declaratorItems_;
    int type, length;
    std::string_view cType;
    ParseDeclaratorGroup(items, type, cType, length);
    if (type == kTypeBit) ReportSemanticError("bit cannot be declared as const!");
    Expect(kEqual);
    ParseDeclarationInitializer(items, type, global ? kErrorInvalidGlobal : kErrorInvalidLocal);
    // A constant inside a procedure is parsed for its errors, never declared.
    if (global)
      for (DeclaratorItem& item : items)
        // A String Const holds no more than its declared size, as a variable's initializer.
        DeclareVariable(item, type, CTypeName(type), type == kTypeString ? length : kConstantStringLength, true, true);
    initializerGroups_.clear();
  }
}

// Dim = "dim" Group ["=" Initializer] {"," Group ["=" Initializer]}
void CParser::ParseDimStatement(bool global) {
  Expect(kDim);
  for (bool first = true; first || LookaheadIs(kComma); first = false) {
    if (!first) Get();
    std::vector<DeclaratorItem>& items = declaratorItems_;
    int type, length;
    std::string_view cType;
    ParseDeclaratorGroup(items, type, cType, length);
    if (!global && type >= kTypePersistentByte) ReportSemanticError("Persistent variable must be declared as global");
    if (global && (type == kTypeBit || type == kTypeBoolean)) {
      if (!frontPart_) ReportSemanticError("bit or boolean declaration must be in front of the program");
      if (!items.empty()) bitVariables_.push_back(items.back().sourceText);
    }
    if (LookaheadIs(kEqual)) {
      // Only persistent variables take an initial value at program level.
      if (global && type < kTypePersistentByte)
        ReportSemanticError(first ? "Global variable can not be initialized" : "Variable can not initial in Global");
      Get();
      ParseDeclarationInitializer(items, type, global ? kErrorInvalidGlobal : kErrorInvalidLocal);
    }
    for (DeclaratorItem& item : items) DeclareVariable(item, type, cType, length, global, false);
    initializerGroups_.clear();
  }
}

// Group = Identifier Dimensions {"," Identifier Dimensions} "as" Type
void CParser::ParseDeclaratorGroup(std::vector<DeclaratorItem>& items, int& type, std::string_view& cType,
                                   int& length) {
  items.clear();
  for (;;) {
    // A place without a name reports its error and declares nothing.
    const bool named = LookaheadIs(kIdentifier) || IsDisplayIdentifier(lookahead_->text);
    DeclaratorItem& item = items.emplace_back();
    ParseDeclaredName(item.name, item.sourceText);
    ParseDimensions(item);
    if (!named) items.pop_back();
    if (!LookaheadIs(kComma)) break;
    Get();
  }
  Expect(kAs);
  ParseTypeOrSkip(type, cType, length);
}

// Initializer = Expression | InitializerList; it belongs to the last name.
void CParser::ParseDeclarationInitializer(std::vector<DeclaratorItem>& items, int type, int syntaxError) {
  std::string text;
  int initType;
  int kind = kInitOther;
  std::int64_t value = 0;
  if (LookaheadIs(kLBrace)) {
    ParseInitializerList(text, initializerGroups_, type);
    initType = kTypeArray;
  } else if (InTokenSet(3)) {
    // The value goes into the variable, as an assignment's does.
    const Operand read = ParseValue({Place::kStored, type});
    initType = read.type;
    if (initType == kTypeMixed) TakeMixedValue(type, read.mixed, initType, lastExprText_);
    text = lastExprText_;
    if (lastExprKind_ == kExprConstant) kind = kInitConstant;
    else if (lastExprKind_ == kExprNamedConstant) kind = kInitNamedConstant;
    if (kind == kInitConstant && IsIntegerType(initType)) value = lastConstValue_;
  } else {
    ReportSyntaxError(syntaxError);
    return;
  }
  if (items.empty()) return;
  for (DeclaratorItem& item : items) {
    item.initType = initType;
    item.initKind = kind;
  }
  items.back().initText = text;
  items.back().initValue = value;
  if (items.size() > 1 && !text.empty()) ReportSemanticError("syntax error");
}

}  // namespace brisbc
