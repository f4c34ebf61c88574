/*
 * Reads the formatter of a debug output item and the display words (cls to clreos, csrxy, csrx,
 * csry, bell) with their arguments. DebugFormatter takes a formatter word, refuses malformed ones
 * through FormatterRefused, and sets the type the item must have from the words the formatter
 * contains. DisplayWordItem builds a word's call text, and DisplayWordArgument parses each
 * argument. Constants are written into that text, while other values are sent first by emitted
 * _DEBUG_OUT lines.
 */
#include "integer_operations.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The form checks of a formatter: widths and alignments only where they mean something.
bool FormatterRefused(const std::string& f) {
  // Each of these must stand alone: "%STR" passes, while "%STR5" is refused.
  for (const char* bare : {"%REP", "%STR", "%CHR", "%ARY"})
    if (Has(f, bare) && f != bare) return true;
  // A trailing L is allowed only with %REAL, and a trailing R only where %CHR or %STR appears
  // (both bare words end in R); any point is refused.
  if (!Has(f, "%REAL") && !f.empty() && f.back() == 'L') return true;
  if (!Has(f, "%CHR") && !Has(f, "%STR") && !f.empty() && f.back() == 'R') return true;
  return Has(f, ".");
}

}  // namespace

// DebugFormatter = "?" | debug ["?"]
void CParser::DebugFormatter(std::string& formatterText, int& expectedType, bool questionAllowed, bool validate) {
  const char* kFoundQuestion = "syntax error; found '?'";
  if (LookaheadIs(kQuestion)) {
    Get();
    if (questionAllowed) formatterText = "?";
    else ReportSemanticError(kFoundQuestion);
    expectedType = kUndefined;
    return;
  }
  if (!LookaheadIs(kDebugWord)) {
    ReportSyntaxError(131);
    return;
  }
  Get();
  formatterText = plat::ToUpperAscii(lastToken_->text);
  const std::string& f = formatterText;
  if (validate && FormatterRefused(f)) {
    ReportSemanticError("'" + f + "' syntax error");
    expectedType = kUndefined;
  } else if (Has(f, "ASC") || Has(f, "DEC") || Has(f, "HEX") || Has(f, "BIN") || Has(f, "CHR") ||
             Has(f, "SKIP") || Has(f, "NUM") || Has(f, "REP")) {
    expectedType = kTypeInteger;
  } else if (Has(f, "FLOAT") || Has(f, "REAL")) {
    expectedType = kTypeFloatConstant;
  } else if (Has(f, "STR")) {
    expectedType = kTypeString;
  } else if (Has(f, "ARY")) {
    expectedType = kTypeArray;
  }
  if (LookaheadIs(kQuestion)) {
    Get();
    if (questionAllowed) formatterText += " ?";
    else ReportSemanticError(kFoundQuestion);
  }
}

// DisplayWordItem = cls | home | ... | clreos | "csrxy" "(" Arg "," Arg ")" | ("csrx" | "csry" | "bell") "(" Arg ")"
void CParser::DisplayWordItem(std::string& itemText, std::string& typeText) {
  typeText.clear();
  const int word = lookahead_->kind;
  // Relies on the bare words' token kinds lying in one range from kCls to kClreos; these words
  // take no parentheses.
  if (word >= kCls && word <= kClreos) {
    itemText = lookahead_->text;
    Get();
    return;
  }
  if (word != kCsrxy && word != kCsrx && word != kCsry && word != kBell) {
    ReportSyntaxError(132);
    return;
  }
  itemText = lookahead_->text;
  Get();
  Expect(kLParen);
  itemText += "(";
  if (word == kCsrxy) {
    DisplayWordArgument(itemText, typeText, true);
    Expect(kComma);
    itemText += ",";
  }
  DisplayWordArgument(itemText, typeText, false);
  Expect(kRParen);
  itemText += ")";
}

// One argument of a display word: its value is sent with _DEBUG_OUT unless it is a constant.
void CParser::DisplayWordArgument(std::string& itemText, std::string& typeText, bool first) {
  // Its 32 bits would be shown as a DWord's, unsigned, whatever its sign.
  const int type = ParseValue({Place::kOwnWidth}, 0, MixedUse::Refused("shown")).type;
  const int kind = lastExprKind_;
  const std::string e = lastExprText_;
  if (!IsIntegerType(type)) {
    std::string shown;
    // The word is shown without its opening parenthesis, so "csrxy(" is shown as "csrxy".
    for (char c : itemText)
      if (c != '(') shown += c;
    ReportSemanticError("'" + shown + "' type mismatched");
    return;
  }
  if (type <= -1) {
    ReportSemanticError("'" + e + "' module function not supported");
    return;
  }
  // Only a second argument is refused here; a persistent first argument goes on to the temporary
  // below.
  if (!first && type >= kTypePersistentByte) {
    ReportSemanticError("persistent type variable not supported");
    return;
  }
  if (kind == kExprConstant) {
    itemText += e;
    return;
  }
  // The types are separated by commas, and the comma is added only when the first argument already
  // gave a type.
  if (!first && !typeText.empty()) typeText += ",";
  const int line = lastToken_->line;
  if (kind == kExprVariable && type < kTypePersistentByte) {
    typeText += BasicTypeName(type);
    const bool pointer = type == kTypeString || type == kTypeArray;
    // Strings and arrays are already addresses and are sent with DebugByteCount's length; other
    // variables are sent by address with their sizeof.
    code_->EmitLine("_DEBUG_OUT(" + std::string(pointer ? "" : "&") + e + "," + (pointer ? DebugByteCount(e) : "sizeof(" + e + ")") + ");", true, line);
    itemText += e;
  } else if (kind == kExprNamedConstant) {
    int length;
    itemText += ConstantStringLength(e, length);
  } else {
    typeText += BasicTypeName(type);
    code_->EmitLine("{", true, line);
    // Any other value, including a persistent first argument, is stored in a temporary _s of its C
    // type so that it has an address to send.
    code_->EmitLine(std::string(ValueCType(type)) + " _s;", true, line);
    code_->EmitLine("_s=" + e + ";", true, line);
    code_->EmitLine("_DEBUG_OUT(&_s,sizeof(_s));", true, line);
    code_->EmitLine("}", true, line);
    itemText += "_s";
  }
}

}  // namespace brisbc
