/*
 * Maps syntax-error numbers to message text and sends each error as one line through the
 * reporter's channel. Named tokens, spelled tokens and grammar ranges are tried in turn, with a
 * numeric fallback. Send counts every error, even while output is silenced.
 */
#include "errors.h"



namespace brisbc {

namespace {

// Indexed directly by token number from kEof up to kConString, so the order must match those token
// numbers.
constexpr const char* kNamedTokens[] = {
    "EOF", "cr", "lf", "comma", "debug", "Identifier", "number",
    "chexNum", "hexNum", "octNum", "binNum", "conChar", "conString",
};

struct GrammarError {
  int first, last;
  const char* text;
};
// Each row covers an inclusive range of grammar error numbers; a linear scan returns the first
// range that contains n.
constexpr GrammarError kGrammarErrors[] = {
    {131, 131, "invalid debug formatter"},
    {132, 132, "invalid control code"},
    {133, 133, "syntax error"},
    {134, 135, "invalid backslash parameter"},
    {136, 136, "invalid number"},
    {137, 139, "invalid parameter list"},
    {140, 140, "invalid variable type"},
    {141, 141, "invalid Bit/Logical operator"},
    {142, 142, "invalid Equal operator"},
    {143, 143, "invalid Relative operator"},
    {144, 144, "invalid Shift operator"},
    {145, 145, "invalid Add/Sub operator"},
    {146, 147, "invalid Mul/Div operator"},
    {148, 148, "invalid Assign operator"},
    {149, 151, "invalid item"},
    {152, 152, "invalid function return type"},
    {153, 157, "invalid variable declaration"},
    {158, 166, "invalid statement"},
    {167, 167, "invalid directive"},
    {168, 172, "invalid global variable declaration"},
    {173, 173, "invalid array initialization"},
};

}  // namespace

std::string SyntaxErrorMessage(int n) {
  if (n >= kEof && n <= kConString) return std::string(kNamedTokens[n]) + " expected";
  if (n >= kQuestion && n <= kHashElif) {
    std::string spelled = TokenSpelling(n);
    // The backslash tokens are written with the backslash doubled.
    if (n == kBackslash || n == kBackslashAssign) spelled.insert(0, "\\");
    return "\"" + spelled + "\" expected";
  }
  if (n == kNoSymbol) return "??? expected";
  for (const GrammarError& e : kGrammarErrors)
    if (n >= e.first && n <= e.last) return e.text;
  // A number outside every table and range is printed as is, e.g. "error 200".
  return "error " + std::to_string(n);
}

void CErrorReporter::Send(const std::string& line) {
  if (!silent_) channel_.SendText(line);
  // The count grows even when silent, so Count reflects every error from a look-ahead too.
  ++count_;
}

void CErrorReporter::Error(int line, int column, const std::string& text) {
  Send("Error " + path_ + " " + std::to_string(line) + " : " + text + "\n");
}

void CErrorReporter::SyntaxError(const CToken& token, int n, const std::string& note) {
  std::string line = "Error " + path_ + " " + std::to_string(token.line) + " : " + SyntaxErrorMessage(n);
  if (!note.empty()) line += ": " + note;
  const bool lineEnd = token.text == "\n" || token.text == "\r";
  // The found token is named only for token-number errors (0 to 128) and never when it is a line
  // end, so no raw newline goes into the message.
  if (n >= 0 && n <= 128 && !lineEnd) line += " but '" + token.text + "' found";
  Send(line + "\n");
}

}  // namespace brisbc
