#include "catalog_bridge.h"
#include "parser.h"
#include "text_concat.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr std::int64_t kMaxArrayElements = 100;
// The catalog takes a global definition through a buffer of 2048 bytes.
constexpr std::size_t kMaxGlobalDefine = 2047;

// Appends "[n]": a dimension of the C declarator.
void AppendBound(std::string& out, std::int64_t n) {
  out += '[';
  out += DecimalText(n);
  out += ']';
}

// Appends the zero value of one element.
void AppendZeroValue(std::string& out, int type, int length) {
  if (type != kTypeString) {
    out += type == kTypeFloat ? std::string_view("0.0") : std::string_view("0");
    return;
  }
  // A string of end marks only, its declared length and the last one: the
  // zeros of the "\0" pairs are laid out first, their backslashes set after.
  const std::size_t at = out.size();
  out.resize(at + 2 * static_cast<std::size_t>(length + 1) + 2, '0');
  out[at] = out.back() = '"';
  for (std::size_t i = at + 1; i + 1 < out.size(); i += 2) out[i] = '\\';
}

// Appends the zero values of a local variable: every procedure's, Main's too, starts at zero.
void AppendZeroInitializer(std::string& out, const DeclaratorItem& item, int type, int length) {
  if (item.dimensionCount == 0) {
    out += '=';
    AppendZeroValue(out, type, length);
    return;
  }
  out += "={";
  for (std::int64_t i = 0; i < item.elementCount; ++i) {
    if (i) out += ',';
    AppendZeroValue(out, type, length);
  }
  out += '}';
}
}  // namespace

// Declares one name of a Dim or Const statement: its symbol, its C line and,
// at program level, its global definition.
void CParser::DeclareVariable(DeclaratorItem& item, int type, std::string_view cType, int length, bool global,
                              bool constant) {
  const int u = item.initType;
  const bool hasDimensions = item.dimensionCount > 0;
  if (u != kUndefined) {
    const bool accepted = TypesCompatible(type, u) || ((u == kTypeString || u == kTypeArray) && hasDimensions) ||
                          ((type == kTypeFloat || type == kTypePersistentFloat) && IsIntegerType(u) &&
                           item.initKind != kInitOther);
    if (!accepted) return ReportSemanticError("'" + item.name + "':Incompatible types");
    if (type == kTypeString && u == kTypeArray)
      return ReportSemanticError("String cannot be initialized with array list.");
  }
  // A persistent array takes its initial values only from a brace list.
  if (!item.initText.empty() && hasDimensions && IsPersistent(type) && u != kTypeArray)
    return ReportSemanticError("Failed to initialize EEROM-space");

  CSymbol* symbol = symbols_->NewObj(item.name, kKindVariable, constant ? type + 50 : type);
  const bool countInRange = item.elementCount >= 1 && item.elementCount <= kMaxArrayElements;
  if (!IsPersistent(type) && !countInRange) ReportSemanticError("Array count is out of range (1..100).");

  // A whole-number or float Const is a macro; the others are declared. The
  // declaration is built in the statements' line buffer: it is one C line.
  const bool macro = constant && !hasDimensions && (IsIntegerType(type) || IsFloatType(type));
  const bool constString = constant && !hasDimensions && type == kTypeString;
  std::string& x = lineText_;
  x.clear();
  std::string_view prefix;
  if (constString) prefix = "//const ";
  else if (constant) prefix = "const ";
  AppendPieces(x, {prefix, cType, " ", item.name});
  for (const DimensionRecord& dim : item.dimensions) {
    AppendBound(x, dim.size);
    symbol->dimensions.push_back(static_cast<std::int32_t>(dim.size));
  }
  if (hasDimensions) CheckInitializerCounts(initializerGroups_, *symbol, 0);
  if (type == kTypeString) {
    // The declared length stays with the symbol; C needs room for the end mark.
    symbol->stringLength = length;
    symbol->dimensions.push_back(length + 1);
    AppendBound(x, length + 1);
  }

  std::string init = item.initText;
  if (!init.empty()) {
    if (type == kTypeString && u == kTypeString) {
      int unused;
      if (item.initKind == kInitNamedConstant) init = ConstantStringLength(init, unused);
      AppendPieces(x, {"=", StringInitializer(init, length + 1)});
    } else if (u == kTypeFloatConstant || (type == kTypeFloat && IsIntegerType(u) && item.initKind != kInitOther)) {
      if (IsIntegerType(u)) init += ".0";
      AppendPieces(x, {"=", init});
    } else if (u == kTypeFloat && item.initKind == kInitNamedConstant) {
      AppendPieces(x, {"=", init});  // a Float Const is a macro of its literal
    } else if (u == kTypeFloat) {
      ReportSemanticError("Inital value of float type variable must be constant!");
    } else {
      AppendPieces(x, {"=", init});
    }
  } else if (!global && !constant && countInRange) {
    AppendZeroInitializer(x, item, type, length);
  }

  if (macro) {
    x.clear();
    if (item.initKind == kInitOther) {
      ReportSemanticError("initializer must be constant");
    } else {
      int unused;
      // A name of its own, so that the macro cannot capture a parameter or
      // local that legally shares the Const's name.
      symbol->macroName = "_C_" + item.name;
      AppendPieces(x, {"#define ", symbol->macroName, " ",
                       item.initKind == kInitConstant ? init : ConstantStringLength(init, unused)});
    }
    ReportIfOutOfRange(item.name, *symbol, init);
    if (IsIntegerType(type)) namedConstants_.push_back({item.name, "", item.initValue});
  } else if (constString) {
    namedConstants_.push_back({item.name, init, 0});
  } else if (!constant) {
    if (!init.empty() && !hasDimensions && item.initKind != kInitOther) ReportIfOutOfRange(item.name, *symbol, init);
  }

  if (IsPersistent(type)) return DeclarePersistent(item, *symbol);
  // The C line ends its statement; the global definition is the declaration alone.
  if (!macro) x += ';';
  code_->EmitLine(x, true, lastToken_->line);
  if (!macro) x.pop_back();
  if (global) RecordGlobalDefine(x);
}

void CParser::RecordGlobalDefine(const std::string& text) {
  // The reading ahead of the directives leaves the catalog's lists to the parse.
  if (readingAhead_) return;
  if (text.size() > kMaxGlobalDefine)
    ReportSemanticError("declaration is too long for the global definitions!");
  else
    catalog::WriteGlobalDefine(text);
}

}  // namespace brisbc
