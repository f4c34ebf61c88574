/*
 * Turns a debug statement into C calls that move values between the program and the debug
 * terminal, plus a record of item texts and types that tells the terminal how to show or read
 * them. ParseDebugStatement emits the statement's id, parses the comma-separated items, checks the
 * brackets and then stores the record with the catalog. ParseDebugItem adds each item's text to
 * the shared DebugStatement and its C calls to the output, and sets itemError so that a refused
 * item keeps the whole record out.
 */
#include <utility>

#include "catalog_bridge.h"
#include "integer_operations.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

// Ids are handed out in order from debugId_; a statement past this limit is refused and gets no
// id.
constexpr int kMaxDebugId = 255;
// Bytes per _DEBUG_OUT call for a long string: a string is split into pieces of at most this size.
constexpr std::size_t kDebugPiece = 24;
constexpr int kSetDisplayWord = 12;
constexpr int kSetDebugItemStart = 13;

// Even kinds read values from the terminal and odd kinds write them to it; ParseDebugItem chooses
// its direction by this parity.
int DebugCommandKind(int keyword) {
  switch (keyword) {
    case kDebugin: return 0;
    case kDebuginfile: return 2;
    case kDebugfile: return 3;
    case kKeyin: return 4;
    case kKeyscan: return 6;
    default: return 1;  // debugout, debug
  }
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Builds the comma-separated type list of the record, one entry per item or string piece.
void AppendType(std::string& typeText, const std::string& entry) {
  if (!typeText.empty()) typeText += ",";
  typeText += entry;
}

}  // namespace

// DebugStatement = DebugKeyword ["("] DebugItem {"," DebugItem} [")"]
// Exchanges values with the IDE's debug terminal: the C calls move the bytes,
// the debug record tells the terminal how to show or read them.
void CParser::ParseDebugStatement(bool callStatement) {
  DebugStatement s;
  if (debugId_ <= kMaxDebugId) {
    code_->EmitLine("_EIDI(); _DEBUG_ID(" + std::to_string(debugId_) + ");", true, lastToken_->line);
    s.id = debugId_++;
  } else {
    ReportSemanticError("Exceeds 255 debug commands");
  }
  s.kind = DebugCommandKind(lookahead_->kind);
  Get();
  inDebugStatement_ = true;
  const bool open = LookaheadIs(kLParen);
  if (open) Get();
  if (InTokenSet(kSetDisplayWord) || InTokenSet(kSetDebugItemStart)) ParseDebugItem(s);
  else ReportSyntaxError(158);
  while (LookaheadIs(kComma)) {
    Get();
    // The comma goes into the command too, so the record lists the items as they are written.
    s.command += ",";
    if (InTokenSet(kSetDisplayWord) || InTokenSet(kSetDebugItemStart)) ParseDebugItem(s);
    else ReportSyntaxError(159);
  }
  const bool close = LookaheadIs(kRParen);
  if (close) Get();
  // The conditions that follow in the same block (Loop While, ElseIf) are no items.
  inDebugStatement_ = false;
  // The brackets must come as a pair, and the call form of the statement must have them.
  if (open != close || (callStatement && !open)) ReportSemanticError("syntax error; '(' and ')' expected");
  // A statement beyond the last id has no record: the compile has failed anyway.
  if (s.itemError || s.id == 0) return;
  catalog::CreateDebugInfo(static_cast<std::uint16_t>(s.id), s.kind, s.command, s.types);
  code_->EmitLine("//" + s.command, true, lastToken_->line);
  code_->EmitLine("//" + s.types, true, lastToken_->line);
}

// DebugItem = DisplayWord | [DebugFormatter] Expression
void CParser::ParseDebugItem(DebugStatement& s) {
  if (InTokenSet(kSetDisplayWord)) {
    std::string item, types;
    DisplayWordItem(item, types);
    s.command += item;
    if (!types.empty()) AppendType(s.types, types);
    return;
  }
  std::string formatter;
  int expected = kUndefined;
  if (LookaheadIs(kDebugWord) || LookaheadIs(kQuestion)) {
    DebugFormatter(formatter, expected, s.kind != 0, false);
    s.command += formatter + " ";
  }
  // Cleared so that an item that is no variable cannot pick up the name of an earlier item in the
  // symbol lookup below.
  lastVarName_.clear();
  // Shown as a display shows it: a sum or product whole, but in hexadecimal
  // or binary digits in its operands' width.
  const bool ownWidth = Has(formatter, "HEX") || Has(formatter, "BIN");
  int type = ParseValue({ownWidth ? Place::kOwnWidth : Place::kShown}).type;
  if (type == kTypeMixed) {
    // Its 32 bits would be shown as a DWord's, unsigned, whatever its sign.
    RefuseMixed("shown");
    s.itemError = true;
    type = kTypeDword;
  }
  const int kind = lastExprKind_;
  const std::string text = lastExprText_;
  const int t = NormaliseType(type);
  const bool aggregate = t == kTypeArray || t == kTypeString;
  // An array or string is taken only as a constant, a variable or a named constant; a computed one
  // is refused.
  if (aggregate && kind != kExprConstant && kind != kExprVariable && kind != kExprNamedConstant) {
    ReportSemanticError("array/string expression not supported");
    s.itemError = true;
  }
  // A constant goes into the command text alone and no C call is emitted, so it cannot follow a
  // reading formatter or a REP of a number.
  if (kind == kExprConstant) {
    if (Has(formatter, "?")) {
      ReportSemanticError(formatter + " cannot be followed by a constant '" + text + "'");
      s.itemError = true;
    } else if (Has(formatter, "REP") && ((IsIntegerType(t) && t != kTypeCharLiteral) || t == kTypeFloatConstant)) {
      ReportSemanticError(formatter + " cannot be followed by a constant number '" + text + "'");
      s.itemError = true;
    }
    s.command += text;
    return;
  }

  const CSymbol* symbol = nullptr;
  // A variable's symbol is looked up only to give its declared size; a named constant has none.
  if (kind != kExprNamedConstant && !lastVarName_.empty()) {
    const CSymbol* found = symbols_->Find(lastVarName_, false);
    if (found != symbols_->Undefined()) symbol = found;
  }
  // Without a formatter, an array item must be a plain Byte array variable.
  if (formatter.empty() && t == kTypeArray &&
      (kind != kExprVariable || !symbol || NormaliseType(symbol->type) != kTypeByte)) {
    ReportSemanticError("'" + lastVarAccess_ + "' type mismatched");
    s.itemError = true;
  }
  if (t == kTypeArray && symbol && symbol->byReference && NormaliseType(symbol->type) != kTypeString &&
      lastVarIndexCount_ == 0) {
    ReportSemanticError("the size of the array parameter '" + text + "' is not known here: give its elements one by one");
    s.itemError = true;
  }
  if (!(Has(formatter, "%REP") && t == kTypeString) && expected != kUndefined && !TypesCompatible(expected, t)) {
    ReportSemanticError("'" + formatter + "' and '" + text + "' type mismatched!");
    s.itemError = true;
  }

  const int line = lastToken_->line;
  std::string operand;
  bool block = false;
  // A plain variable is passed as it stands, and a named string constant is replaced by its text.
  // Any other value is copied into a local _s inside a C block: for a+b as a Word this emits "{",
  // the declaration of _s, "_s=a+b;", the call and "}".
  if (kind == kExprVariable && t < kTypePersistentByte) {
    operand = text;
  } else if (kind == kExprNamedConstant && t == kTypeString) {
    int length;
    operand = ConstantStringLength(text, length);
    symbol = nullptr;
  } else {
    code_->EmitLine("{", true, line);
    code_->EmitLine(std::string(ValueCType(t)) + " _s;", true, line);
    code_->EmitLine("_s=" + text + ";", true, line);
    operand = "_s";
    symbol = nullptr;
    block = true;
  }
  // For a string or array symbol the record gets its declared size, for example " 30".
  const bool sized = symbol && (NormaliseType(symbol->type) == kTypeString || t == kTypeArray);
  const std::string sizeSuffix = sized ? " " + std::to_string(symbol->DeclaredSize()) : std::string();

  if (s.kind % 2 == 0) {
    AppendType(s.types, BasicTypeName(t));
    s.command += operand;
    code_->EmitLine("_DEBUG_IN(&" + operand + ");", true, line);
    // The terminal's byte for a flag may be any value; a flag holds 0 or 1.
    if (t == kTypeBoolean || t == kTypeBit) code_->EmitLine(operand + "=" + operand + "!=0;", true, line);
    if (block) code_->EmitLine("}", true, line);
    s.types += sizeSuffix;
    return;
  }
  const int size = symbol ? symbol->DeclaredSize() : 0;
  // For a 60-byte string msg this emits three _DEBUG_OUT calls at offsets 0, 24 and 48 with 24, 24
  // and 12 bytes, adds "_msg1,_msg2,_msg3" to the command and adds three type entries.
  if (t == kTypeString && symbol && size > static_cast<int>(kDebugPiece)) {
    // Long strings go in pieces that fit one debug message.
    int piece = 1;
    for (int o = 0; o < size; o += static_cast<int>(kDebugPiece), ++piece) {
      const int n = std::min(static_cast<int>(kDebugPiece), size - o);
      code_->EmitLine("_DEBUG_OUT(" + operand + "+" + std::to_string(o) + "," + std::to_string(n) + ");", true, line);
      if (piece > 1) s.command += ",";
      s.command += "_" + operand + std::to_string(piece);
      AppendType(s.types, std::string(BasicTypeName(NormaliseType(symbol->type))) + " " + std::to_string(n));
    }
  } else {
    const bool namedString = kind == kExprNamedConstant && t == kTypeString;
    // A scalar is sent by address with its sizeof, an array or string variable with
    // DebugByteCount, and a named string constant not at all, as its text already goes in the
    // command.
    if (!aggregate)
      code_->EmitLine("_DEBUG_OUT(&" + operand + ",sizeof(" + operand + "));", true, line);
    else if (!namedString)
      code_->EmitLine("_DEBUG_OUT(" + operand + "," + DebugByteCount(operand) + ");", true, line);
    s.command += operand;
    if (!namedString) AppendType(s.types, BasicTypeName(t) + sizeSuffix);
  }
  if (block) code_->EmitLine("}", true, line);
}

}  // namespace brisbc
