/*
 * Gives the source spelling of each token kind from kQuestion to kHashElif, in lower case, from
 * one table indexed by kind minus kQuestion. Any other kind yields an empty string, so the result
 * is never null.
 */
#include "token.h"

namespace brisbc {

namespace {
// Index = token number - 13.
constexpr const char* kSpellings[] = {
    "?", "cls", "home", "csrl", "csrr", "csru", "csrd", "bksp", "tab", "cr", "clreol", "clreos",
    "csrxy", "(", ")", "csrx", "csry", "bell", ":", "|", "[", "]", "byval", "byref", "as", "and",
    "or", "xor", "=", "<>", "<", ">", ">=", "<=", ">>", "<<", "+", "-", "*", "\\", "/", "mod",
    "+=", "-=", "*=", "/=", "\\=", "not", "!", "~", ".", "true", "false", "pi", "null", "short",
    "dword", "integer", "boolean", "bit", "byte", "word", "long", "float", "persistentshort",
    "persistentdword", "persistentinteger", "persistentbyte", "persistentword", "persistentlong",
    "persistentfloat", "string", "sub", "end", "event", "function", "call", "debugin", "debugout",
    "debug", "debuginfile", "debugfile", "keyin", "keyscan", "goto", "if", "then", "elseif",
    "else", "do", "while", "until", "loop", "select", "case", "for", "to", "step", "next", "exit",
    "continue", "return", "{", "}", "enum", "peripheral", "@", "const", "dim", "#define",
    "#undef", "#if", "#else", "#endif", "#ifdef", "#ifndef", "#elif",
};
// Adding a token kind without its spelling, or a spelling without its kind, fails here at compile
// time instead of shifting every later spelling.
static_assert(sizeof(kSpellings) / sizeof(kSpellings[0]) == kHashElif - kQuestion + 1);
}  // namespace

const char* TokenSpelling(int kind) {
  if (kind < kQuestion || kind > kHashElif) return "";
  return kSpellings[kind - kQuestion];
}

}  // namespace brisbc
