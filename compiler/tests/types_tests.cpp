// The type model: compatibility, classes, names, constant ranges, float
// literals and string initializers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "types.h"

namespace brisbc {
namespace {

// Each case is checked in both orders, so every pair is listed once. Integer-like codes (bit,
// boolean, word, short, char literal, persistent dword, long) agree with one another, string with
// array and persistent float with float constant. Float and integer, string and float, undefined
// and integer, and label and integer disagree. Label agrees with itself, code 51 with nothing
// tried, and -6 with -6 but not with byte.
TEST(Types, CompatibilityIsSymmetricByClass) {
  struct Case {
    int a, b;
    bool compatible;
  };
  const Case cases[] = {
      {kTypeBit, kTypeInteger, true},         {kTypeBoolean, kTypeWord, true},
      {kTypeString, kTypeArray, true},        {kTypeFloat, kTypeInteger, false},
      {kTypePersistentFloat, kTypeFloatConstant, true},
      {kTypePersistentDword, kTypeShort, true}, {kTypeCharLiteral, kTypeLong, true},
      {kUndefined, kTypeInteger, false},      {kTypeLabel, kTypeLabel, true},
      {kTypeLabel, kTypeInteger, false},      {51, kTypeInteger, false},
      {-6, kTypeByte, false},                 {-6, -6, true},
      {kTypeString, kTypeFloat, false},
  };
  // The reversed check makes a lookup that handles only one order fail on the order it gets wrong.
  for (const Case& c : cases) {
    EXPECT_EQ(TypesCompatible(c.a, c.b), c.compatible) << c.a << "," << c.b;
    EXPECT_EQ(TypesCompatible(c.b, c.a), c.compatible) << c.b << "," << c.a;
  }
}

// Each code goes through all five functions. Undefined, label, the call without a value and 22 all
// fall back to "undef" in Basic and "long" in C, yet count as integer. Boolean is neither integer
// nor float, and the char literal is "short" in Basic but "char" in C.
TEST(Types, ClassesNamesAndNormalisation) {
  struct Case {
    int code;
    int normalised;
    bool integer, floating;
    const char* basic;
    const char* c;
  };
  const Case cases[] = {
      {kUndefined, 0, true, false, "undef", "long"},
      {kTypeInteger, 1, true, false, "integer", "short"},
      {kTypeBoolean, 2, false, false, "boolean", "unsigned char"},
      {kTypeCharLiteral, 5, true, false, "short", "char"},
      {kTypeDword, 8, true, false, "dword", "unsigned long"},
      {kTypeFloatConstant, 10, false, true, "float", "float"},
      {kTypeArray, 12, false, false, "array", "long"},
      {kTypeString, 13, false, false, "string", "unsigned char *"},
      {kTypeLabel, 14, true, false, "undef", "long"},
      {kTypePersistentFloat, 18, false, true, "float", "float"},
      {kTypePersistentInteger, 19, true, false, "integer", "short"},
      {61, 11, false, true, "float", "float"},  // a named float constant
      {107, 7, true, false, "word", "unsigned int"},  // a by-reference word
      {-9, 9, true, false, "long", "long"},     // a call returning long
      {kCallWithoutValue, 49, true, false, "undef", "long"},
      {22, 22, true, false, "undef", "long"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseType(c.code), c.normalised) << c.code;
    EXPECT_EQ(IsIntegerType(c.code), c.integer) << c.code;
    EXPECT_EQ(IsFloatType(c.code), c.floating) << c.code;
    EXPECT_STREQ(BasicTypeName(c.code), c.basic) << c.code;
    EXPECT_STREQ(CTypeName(c.code), c.c) << c.code;
  }
}

// Type names match in any case, and CHAR maps to the short code; trailing text such as ")" or an
// empty name gives undefined rather than a partial match.
TEST(Types, NamesOfSignaturesAndTheCatalog) {
  EXPECT_EQ(TypeCodeOfName("Integer"), kTypeInteger);
  EXPECT_EQ(TypeCodeOfName("CHAR"), kTypeShort);
  EXPECT_EQ(TypeCodeOfName("dword"), kTypeDword);
  EXPECT_EQ(TypeCodeOfName("String"), kTypeString);
  EXPECT_EQ(TypeCodeOfName("float"), kTypeFloat);
  EXPECT_EQ(TypeCodeOfName("integer)"), kUndefined);
  EXPECT_EQ(TypeCodeOfName(""), kUndefined);
  EXPECT_TRUE(IsCKeyword("Static"));
  EXPECT_TRUE(IsCKeyword("continue"));
  EXPECT_FALSE(IsCKeyword("main"));
  // Near misses: a word's length or first letter alone does not make it.
  for (const char* name : {"", "in", "ints", "snort", "_int", "[nt", "{nt", "\xc9nt", "DEFAULT_"})
    EXPECT_FALSE(IsCKeyword(name)) << name;
  // An all-capital keyword still matches, so the near misses above fail on their spelling and not
  // on their case.
  EXPECT_TRUE(IsCKeyword("UNSIGNED"));
  // TypeOf counts as a word of C though it is no C keyword; NULL is refused while a Basic type
  // name such as byte is not.
  EXPECT_TRUE(IsWordOfC("TypeOf"));
  EXPECT_FALSE(IsWordOfC("iff"));
  EXPECT_TRUE(IsRefusedWord("NULL"));
  EXPECT_FALSE(IsRefusedWord("byte"));
}

// Each literal sits at an edge of its type's range: integer holds -32768 to 32767, byte up to 255,
// dword 0 to 4294967295 so -1 fails, long keeps -2147483648 but not 2147483648. Boolean refuses 1
// and array even 0. For float, 3.4028235e38 and 1e-39 are refused while -3.40283e38, 1.17549e-38
// and 0.0 pass.
TEST(Types, ConstantRanges) {
  struct Case {
    int code;
    const char* literal;
    bool fits;
  };
  const Case cases[] = {
      {kTypeInteger, "32767", true},        {kTypeInteger, "32768", false},
      {kTypeInteger, "-32768", true},       {kTypeShort, "'A'", true},
      {kTypeShort, "'\xc8'", false},        {kTypeDword, "4294967295", true},
      {kTypeDword, "-1", false},            {kTypeBoolean, "1", false},
      {kTypeByte, "255", true},             {kTypeByte, "256", false},
      {kTypeLong, "-2147483648", true},     {kTypeLong, "2147483648", false},
      {kTypePersistentWord, "65535", true}, {kTypeArray, "0", false},
      {kTypeFloat, "3.4028235e38", false},  {kTypeFloat, "0.0", true},
      {kTypeFloat, "1e-39", false},         {kTypeFloat, "-3.40283e38", true},
      {kTypeFloat, "1.17549e-38", true},    {kTypeFloatConstant, "1e400", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ConstantFitsType(c.code, c.literal), c.fits) << c.literal;
}

// With size 4 the bytes are an IEEE single, lowest byte first: 1.5 is binary 1.1 times 2^0, so
// exponent 127 and fraction bit 22 give 0x3FC00000, stored 00 00 C0 3F; 25E-1 is 2.5, giving
// 0x40200000. Size 3 gives another layout.
TEST(Types, FloatLiteralsInTargetBytes) {
  struct Case {
    const char* literal;
    int size;
    std::array<std::uint8_t, 4> bytes;
    bool inRange;
  };
  const Case cases[] = {
      {"1.5", 4, {0x00, 0x00, 0xC0, 0x3F}, true},
      {"1.5E3", 4, {0x00, 0x80, 0xBB, 0x44}, true},
      {"25E-1", 4, {0x00, 0x00, 0x20, 0x40}, true},
      {"1.5e3", 4, {0x00, 0x80, 0xBB, 0x44}, true},
      {"-2.5", 3, {0x00, 0xA0, 0x80, 0x00}, true},
      {"0", 4, {0, 0, 0, 0}, true},
      // Outside the float range: reported, and converted all the same.
      {"1E-39", 4, {}, false},
      {"-4E38", 4, {}, false},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 4> out{};
    const char* error = FloatLiteralToTarget(c.literal, c.size, out.data());
    // A null result means the literal was in range; otherwise the result is the error text.
    EXPECT_EQ(error == nullptr, c.inRange) << c.literal;
    if (c.inRange) {
      EXPECT_EQ(out, c.bytes) << c.literal;
    }
  }
  // A positive literal is told the positive range and a negative one the negative range.
  std::array<std::uint8_t, 4> out{};
  EXPECT_STREQ(FloatLiteralToTarget("1E-39", 4, out.data()),
               "float value is out of range(1.17549E-38~3.402821E38)");
  EXPECT_STREQ(FloatLiteralToTarget("-4E38", 4, out.data()),
               "float value is out of range(-3.40283E38~-1.17549E-38)");
}

// The size counts the terminating zero: with size 5, "ab" gets three \0, "abcd" fills it exactly,
// and "abcde" is cut to abcd with tooLong set. The last case is two escaped backslashes, two
// characters, so size 3 holds just them and the zero.
TEST(Types, StringInitializers) {
  struct Case {
    const char* literal;
    int size;
    const char* text;
    bool tooLong;
  };
  const Case cases[] = {
      {"\"ab\"", 5, "\"ab\\0\\0\\0\"", false},
      {"\"abcde\"", 5, "\"abcd\\0\"", true},
      {"\"abcd\"", 5, "\"abcd\\0\"", false},
      {"\"a\\\"b\"", 5, "\"a\\\"b\\0\\0\"", false},
      // An escape pair is one character of the string, also in the length check.
      {"\"ab\\\"cd\"", 6, "\"ab\\\"cd\\0\"", false},
      {"\"ab\\\"cde\"", 6, "\"ab\\\"cd\\0\"", true},
      {"\"\\\\\\\\\"", 3, "\"\\\\\\\\\\0\"", false},
  };
  for (const Case& c : cases) {
    bool tooLong;
    EXPECT_EQ(StringInitializerText(c.literal, c.size, tooLong), c.text) << c.literal;
    EXPECT_EQ(tooLong, c.tooLong) << c.literal;
  }
  // A backslash pair counts as one character, and a lone backslash as one too.
  EXPECT_EQ(EscapedLength("a\\\"b"), 3);
  EXPECT_EQ(EscapedLength("\\"), 1);
}

}  // namespace
}  // namespace brisbc
