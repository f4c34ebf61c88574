// Integer operations by the values of their operands, on a target whose int
// is 16 bits and long 32: where C would take a signed operand as unsigned
// (beside a Word or a DWord), the C is written so that the result is the
// value the operands' numbers give.
#pragma once
#include <string>
#include <string_view>

#include "parser.h"
#include "types.h"

namespace brisbc {

struct IntegerOperation {
  std::string text;
  int type = kTypeInteger;  // the type of the result in C: Integer, Word, Long, DWord or Boolean
};

// The type an integer operand has in C's arithmetic: narrow types and
// literals that fit an int are Integer, a literal past it Long or DWord.
int IntegerClass(const Operand& o);

// An operator and its operand side by side; a blank keeps two signs apart,
// which C would read as "--" or "++".
std::string Joined(std::string_view left, std::string_view op, std::string_view right);

// A number as a Boolean's or Bit's value: 1 when it is not 0, as True is.
std::string TruthValue(const std::string& text, int kind);
// "left op right" for a C operator of the multiplicative, additive,
// relational, equality or bitwise levels. `plainBits`: a sum, difference,
// product or bit operation of a Word and a signed value stays in C's 16 bits
// (its low bytes are the same), for a text that may hold no cast.
IntegerOperation IntegerOperationText(const Operand& left, std::string_view op, const Operand& right,
                                      bool plainBits = false);

}  // namespace brisbc
