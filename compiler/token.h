// Tokens of BrisBASIC: the numbers every production and the error table use.
#pragma once
#include <string>

namespace brisbc {

// Token numbers. 13..129 are the spelled tokens; the list is complete so that
// productions and the syntax-error table can name any of them.
enum TokenKind : int {
  kEof = 0, kCr = 1, kLf = 2, kComma = 3, kDebugWord = 4, kIdentifier = 5, kNumber = 6,
  kChexNum = 7, kHexNum = 8, kOctNum = 9, kBinNum = 10, kConChar = 11, kConString = 12,
  kQuestion = 13, kCls = 14, kHome = 15, kCsrl = 16, kCsrr = 17, kCsru = 18, kCsrd = 19,
  kBksp = 20, kTab = 21, kCrWord = 22, kClreol = 23, kClreos = 24, kCsrxy = 25,
  kLParen = 26, kRParen = 27, kCsrx = 28, kCsry = 29, kBell = 30, kColon = 31, kBar = 32,
  kLBracket = 33, kRBracket = 34, kByval = 35, kByref = 36, kAs = 37, kAnd = 38, kOr = 39,
  kXor = 40, kEqual = 41, kNotEqual = 42, kLess = 43, kGreater = 44, kGreaterEqual = 45,
  kLessEqual = 46, kShiftRight = 47, kShiftLeft = 48, kPlus = 49, kMinus = 50, kStar = 51,
  kBackslash = 52, kSlash = 53, kMod = 54, kPlusAssign = 55, kMinusAssign = 56,
  kStarAssign = 57, kSlashAssign = 58, kBackslashAssign = 59, kNot = 60, kBang = 61,
  kTilde = 62, kDot = 63, kTrue = 64, kFalse = 65, kPi = 66, kNull = 67, kShort = 68,
  kDword = 69, kInteger = 70, kBoolean = 71, kBit = 72, kByte = 73, kWord = 74, kLong = 75,
  kFloat = 76, kPersistentShort = 77, kPersistentDword = 78, kPersistentInteger = 79,
  kPersistentByte = 80, kPersistentWord = 81, kPersistentLong = 82, kPersistentFloat = 83,
  kString = 84, kSub = 85, kEnd = 86, kEvent = 87, kFunction = 88, kCall = 89,
  kDebugin = 90, kDebugout = 91, kDebugKeyword = 92, kDebuginfile = 93, kDebugfile = 94,
  kKeyin = 95, kKeyscan = 96, kGoto = 97, kIf = 98, kThen = 99, kElseif = 100, kElse = 101,
  kDo = 102, kWhile = 103, kUntil = 104, kLoop = 105, kSelect = 106, kCase = 107,
  kFor = 108, kTo = 109, kStep = 110, kNext = 111, kExit = 112, kContinue = 113,
  kReturn = 114, kLBrace = 115, kRBrace = 116, kEnum = 117, kPeripheral = 118, kAt = 119,
  kConst = 120, kDim = 121, kHashDefine = 122, kHashUndef = 123, kHashIf = 124,
  kHashElse = 125, kHashEndif = 126, kHashIfdef = 127, kHashIfndef = 128, kHashElif = 129,
  kNoSymbol = 130,
};

constexpr int kMaxTerminal = 130;

// The written form of a spelled token (13..129), as the error table quotes it.
const char* TokenSpelling(int kind);

struct CToken {
  int kind = kEof;
  int pos = 0;   // byte offset of the first character
  int col = 0;   // from 1
  int line = 0;  // from 1; an lf token carries the line that follows it
  std::string text;  // as written; empty at the end of the file
};

}  // namespace brisbc
