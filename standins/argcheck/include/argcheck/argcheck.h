// The argument checker that brisbc asks before it translates a call of a
// System function that has an argument definition.
//
// Type text (what the compiler sends): arguments separated by ","; a plain
// argument is TAG["*"] [PATTERN], a bracketed group is "[" item {"," item} "]"
// with item = [FORMATTER] TAG["*"] [PATTERN]. TAG is INT, FLOAT, STRING, ARRAY
// or LABEL ("*": not a constant), PATTERN is "\%n1%" or "\%n1%\%n2%", FORMATTER
// is "?" or a word beginning with "%" that may be followed by "?". Blanks
// between words and around items do not count; an empty text is a call
// without arguments. Anything else is the wrong format: result 0xFF.
//
// Definition: items separated by "," outside braces and brackets:
//   WORD             a value: an INT, FLOAT or LABEL argument, no backslash parameter;
//   {NAME{FLAG}}     the same, with at most one backslash parameter;
//   [A|B|...]        a choice (it holds "|"): an INT value without backslash
//                    parameters, or a bracketed group of any items;
//   [T # T {\C\C} # %REP INT]
//                    a formatter list (any other brackets): only a bracketed group
//                    whose every item has a listed type, or a listed %-formatter
//                    with an operand of its type. INT also takes a string constant
//                    (sent one character at a time); FLOAT needs an entry of its
//                    own, as the bus formatters would drop it. An item carries at
//                    most as many backslash parameters as its entry has "\" in
//                    braces; a %REP item one, its count.
// Result: 0 when every argument fits its item (trailing items may be left
// out); n when argument n (a group counts as one; n at most 254) does not fit
// or has no item. A definition that cannot be read refuses every call with 1.
//
// On 0 the output holds the merge pattern: one "a" per comma-separated piece of
// the type text (the compiler splits its argument texts at every comma, inside
// brackets too), joined by ",", so every argument text is kept in order. A
// pattern longer than the output buffer refuses the call with 0xFF. Every
// other result leaves the output empty; a null pointer gives 0xFF and writes
// nothing.
#pragma once
#include <cstddef>
#include <cstdint>

namespace argcheck {
// The caller's output buffer, terminating zero included.
constexpr std::size_t kCheckOutputSize = 4096;
}  // namespace argcheck

extern "C" std::uint8_t CheckParameter(const char* typeText, const char* definition, char* output);
