// The integer rule: every integer operation by the values of its operands,
// on a target whose int is 16 bits and long 32, and how a value goes into
// its place. It is all here; the parser asks it for every operation
// (IntegerResult, NegateInteger) and every consumer of a value names its
// place (Place, ReadsWhole, IntoPlace). Every integer value is described once
// (IntegerValue): the C type its text has and the values it may hold. Every
// operator computes its result's description from its operands', and writes
// the C that gives that value:
// - unsigned values stay unsigned: a difference of values of 0 to 65535, a
//   Word among them, wraps below 0 as the board's 16-bit arithmetic does,
//   wherever it goes (w1 = 40000, w2 = 30000: w2 - w1 is 55536 even into a
//   Long, and minus w1 is 0 - w1, 25536);
// - a sum, product or left shift of them keeps the bits that carry past 16
//   where it goes into a wider place, and its low 16 bits elsewhere
//   (w1 + w2 is 70000 into a Long, 4464 into a Word); what is computed from
//   such a difference (or from minus a Word, the difference 0 - w) stays in
//   the 16 bits up to its consumer ((w2 - w1) * 2 into a Long is 45536), and
//   so does a value beside it that a wide place would have kept the carry of
//   ((w2 - w1) + (w1 + w2) into a Long is 60000: the value carries its narrow
//   form, the value as a narrow place computes it);
// - a constant of 0 to 65535 beside a Word is one of the 16-bit values,
//   though C writes one of 32768 or more as a long: a division, remainder,
//   And, Or or Xor of them is a Word wherever it goes, as the Word itself
//   would be ((w2 And &HFFFF) - w1 into a Long is w2 - w1, 55536;
//   ((w2 - w1) And &HFFFF) * 2 is 45536, ((w2 - w1) Mod 60000) + w1 30000);
// - two values C takes as int (Bytes, Shorts, Integers, constants of an
//   Integer's range): a sum or product into a wide place whole, else the 16
//   bits of an Integer;
// - anything with a Long or a DWord: C's 32-bit arithmetic; a sum or product
//   of values that cannot be negative that may pass a Long's top: a DWord's;
// - a shift count that is not a constant reaches C's shift only below the
//   operand's width (the run-time's _SHL16 to _SHRS32 take a computed one);
//   past it no bit is left, a negative value shifted right its sign (-1);
// - a signed value that may be negative beside a Word is taken in long, and
//   beside a DWord by the run-time's routines of mixed signs (below).
// The wide places, which take a sum or product whole: a Long, DWord or Float
// variable (persistent or not), array element, parameter, Function value or
// For counter (its start, end and step); a Boolean or Bit; a comparison
// wherever it stands; an If's, ElseIf's or Do's condition; a Select; a
// run-time routine's argument (a module method's, a System function's or a
// System statement's); a display and a debug item in decimal. Every other
// place is narrow: a Byte, Short, Integer or Word (persistent or not), an
// index, a bus item, a display or debug item in hexadecimal or binary.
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

// A compound assignment "stored op= by" of whole numbers ("+=", "-=",
// "*=", "/=", the BrisBASIC "\=" arriving as "/="): the value to store
// where C's compound operator would not give it, else an empty text.
// - a division of a signed value beside an unsigned one is by their values,
//   not as C would take them (i \= w with i = -300: -300 / w, in long);
// - a Byte's or Short's sum, difference or product that may pass an int's
//   range, whose overflow C leaves undefined, is written as the operation
//   is, in unsigned arithmetic (b *= 200 with b = 255: 51000, past an int;
//   b keeps its low byte 56, as b = b * 200 stores it).
// A refusal (MixedRefusal) where the division needs a whole value no
// routine gives.
IntegerOperation CompoundAssignment(const Operand& stored, std::string_view op, const Operand& by);

// A negated or inverted operand ("-" or "~"), its text and description, and
// its narrow form's alike.
void NegateInteger(std::string_view op, Operand& o);

// The result of `left op right` as an expression's value: its text, type,
// values and marks (wrapped, constantBits, its narrow form). What is
// computed from a wrapped value takes its operands as a narrow place
// computes them, whichever side it stands on; a value a wide place keeps the
// carry of keeps beside it the value a narrow place gives, for an operation
// with a wrapped value around it:
//   w1 = 40000, w2 = 30000, hi + lo = 70000, into a Long:
//   (w1 - w2) + (hi + lo) is 10000 + 4464 = 14464, not 80000;
//   ((hi + lo) Or 1) + (w1 - w2) is 4465 + 10000 = 14465;
//   (hi + lo) * 2 + (w1 - w2) is 8928 + 10000 = 18928;
//   (hi + lo) * 2 alone is 140000.
// An And, Or or Xor with a constant is marked constantBits (IntoPlace).
// Returns what cannot be done with a Mixed operand (MixedRefusal), else empty.
std::string_view IntegerResult(const Operand& left, std::string_view op, const Operand& right,
                               OperationPlace place, Operand& result);

// An operand put in brackets, its narrow form as well.
void Bracket(Operand& o);

// Where a value goes. Every consumer of a value names its place: the place
// says whether the value is read whole (a wide place: OperationPlace's
// wideTarget) and how its text is written into it (IntoPlace).
struct Place {
  enum Kind {
    // A variable (persistent or not), an array element, a Dim's start value,
    // a Function's Return, a ByVal argument, a For counter's start: of `type`.
    kStored,
    // Compared with or added to a variable of `type` (a For's end and step),
    // or dividing it ("\="): read as its value, its text as it is.
    kBeside,
    kCondition,  // an If's, a Do's: every sum and product whole
    kCompared,   // an operand of a comparison, wherever the comparison stands
    kSelect,     // a Select's value, which its Case values are matched against
    kRoutine,    // a run-time routine's argument: a method's, a System function's or statement's
    // A hexadecimal or binary display or debug item, shown in the digits of
    // its operands' width; a display word's argument, an index: as they are.
    kOwnWidth,
    kShown,    // a debug item shown in decimal: whole
    kBusByte,  // a SEROUT or I2COUT item, which sends a number's low byte
    kIndex,    // a subscript
  };
  Kind kind = kStored;
  int type = kUndefined;  // the place's type code; kUndefined for none
};

// Whether a value that goes into `place` is read whole.
bool ReadsWhole(const Place& place);

// The value's C text made what goes into its place:
// - an And, Or or Xor with a constant into a narrower type (a Byte, Short,
//   Integer or Word, persistent or not, a bus item's byte) takes an explicit
//   cast: the chip's C compiler folds the constant bits and refuses to narrow
//   them implicitly (-Werror=overflow), and the cast keeps the same low bits:
//   pb = w And &HFF00 into a PersistentByte is _POKEBYTE(a,(unsigned char)(w&65280));
// - a Select's Word value is matched as a long, so that a negative Case
//   value beside it is no large one;
// - elsewhere the text as the operations wrote it.
void IntoPlace(Operand& value, const Place& place);

// The value as a variable `held` holds it once assigned: itself where the
// variable's type holds every value it may have, else cast to that type.
// A For's entry test compares its counter with the start so held, never with
// the start read again in a type of its own.
Operand AsHeldBy(const Operand& held, Operand value);

// The C type an expression's value has where a temporary keeps it whole (a
// debug item's _s, an EEWRITE item's bytes).
const char* ValueCType(int type);

// The bytes of the smallest type that holds a constant: a Byte or a Short,
// an Integer or a Word, else a Long or a DWord.
int ConstantBytes(std::int64_t v);

// A persistent variable's read: the stored bytes are unsigned, a signed type
// takes its own C type, so that a stored -12 reads as -12 and not as 244.
std::string PersistentRead(int persistentType, const std::string& address);

// The values ABS gives of an argument of type `argument`, in its routine's
// C type `routine`: no greater than the argument's type holds.
IntegerValue AbsoluteValues(int argument, int routine);

// A value as a long, a whole-number argument's C type.
std::string AsLong(std::string_view text);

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
