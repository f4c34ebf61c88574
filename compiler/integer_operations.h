// Integer operations by the values of their operands, on a target whose int
// is 16 bits and long 32. Every integer value is described once
// (IntegerValue): the C type its text has and the values it may hold. Every
// operator computes its result's description from its operands', and writes
// the C that gives that value:
// - unsigned values stay unsigned: a difference of values of 0 to 65535, a
//   Word among them, wraps below 0 as the board's 16-bit arithmetic does,
//   wherever it goes;
// - a sum, product or left shift of them keeps the bits that carry past 16
//   where it goes into a wider place, and its low 16 bits elsewhere; what is
//   computed from such a difference (or from minus a Word, the difference
//   0 - w) stays in the 16 bits up to its consumer, and so does a value
//   beside it that a wide place would have kept the carry of (the caller
//   gives that value as a narrow place computes it);
// - a shift count that is not a constant reaches C's shift only below the
//   operand's width;
// - a signed value that may be negative beside a Word is taken in long, and
//   beside a DWord by the run-time's routines of mixed signs (below).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "parser.h"
#include "types.h"

namespace brisbc {

// What an integer value is: the C type its text has (kTypeInteger for int,
// kTypeWord for unsigned int, kTypeLong, kTypeDword) and the values of the
// program's arithmetic it may hold, low to high.
struct IntegerValue {
  int cType = kTypeInteger;
  std::int64_t low = -32768, high = 32767;
  bool wrapped = false;  // Operand::wrapped: no carry past 16 bits is kept
};

// An operand's description: a constant's own value, a value the operations
// made by its range, any other by its type.
IntegerValue Describe(const Operand& o);

struct IntegerOperation {
  std::string text;
  int type = kTypeInteger;  // the result's: Integer, Word, Long, DWord, Boolean or Mixed
  std::int64_t low = 1, high = 0;  // its values, as Operand keeps them
  std::string mixed;        // of a Mixed result whose whole value is reachable: Operand::mixed
  bool wrapped = false;     // Operand::wrapped
  // Wide only for the wide place it goes into: a narrow place gives another value.
  bool carried = false;
  // Not empty: no C gives the value of an operation with a mixed operand
  // (below); what cannot be done with it, for MixedRefusal.
  std::string_view refusal;
};

// Whether a value that goes into a variable of this type is read as a wide
// target (Long, DWord, Float, persistent or not), or as a truth value
// (Boolean, Bit), which a condition takes whole.
inline bool IsWideTarget(int type) {
  switch (NormaliseType(type)) {
    case kTypeLong: case kTypeDword: case kTypeFloat: case kTypeBoolean: case kTypeBit:
    case kTypePersistentLong: case kTypePersistentDword: case kTypePersistentFloat: return true;
    default: return false;
  }
}

// Whether a sum, difference or product of two values C promotes to int (or
// constants) may pass an int's range.
bool PromotedMayPassInt(const Operand& left, std::string_view op, const Operand& right);

// The type an integer operand has in C's arithmetic: Describe(o).cType, and
// DWord for a Mixed one.
int IntegerClass(const Operand& o);

// An operator and its operand side by side; a blank keeps two signs apart,
// which C would read as "--" or "++".
std::string Joined(std::string_view left, std::string_view op, std::string_view right);

// A number as a Boolean's or Bit's value: 1 when it is not 0, as True is.
std::string TruthValue(const std::string& text, int kind);
// Where an integer operation's text goes.
struct OperationPlace {
  // The value goes into a Long, DWord or Float (a variable, a parameter, a
  // Function's value), a truth value, a comparison wherever it stands, a
  // Select, a run-time routine or a debug item: a sum or product that may
  // pass its operands' type is taken whole. Elsewhere a sum
  // of values C promotes to int wraps in unsigned arithmetic, as C's int
  // overflow is undefined, and one of Words keeps its low 16 bits.
  bool wideTarget = false;
  // A preprocessor condition, which computes in its widest type and takes no call.
  bool preprocessor = false;
};

// "left op right" for a C operator of the multiplicative, additive, shift,
// relational, equality or bitwise levels.
IntegerOperation IntegerOperationText(const Operand& left, std::string_view op, const Operand& right,
                                      OperationPlace place = {});

// A negated or inverted operand ("-" or "~"), its text and description.
void NegateInteger(std::string_view op, Operand& o);

// A sum, difference or product of a signed value and a DWord is written as
// the run-time's _MX(code,signed,dword), which gives its 32 bits, and is of
// the type Mixed (kTypeMixed); its arguments stay with it, so that where its
// whole value counts (a comparison, a float) they go to the routines that
// take it by value. An operation with a Mixed operand keeps its 32 bits where
// they are all the result needs (a sum, a product, a bitwise operation), and
// is Mixed without a whole value; a comparison or a division that needs the
// whole value it cannot reach is refused.
// The message for a form that takes a mixed operation's value whole where no
// routine gives it.
std::string MixedRefusal(std::string_view what);

}  // namespace brisbc
