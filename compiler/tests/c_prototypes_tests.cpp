// The routines of a C header as the board's C compiler reads their
// prototypes, and the BASIC type of each C scalar type on the board.
#include <gtest/gtest.h>

#include "c_prototypes.h"
#include "types.h"

namespace brisbc {
namespace {

// A header with what surrounds prototypes in the board's headers: comments
// that hold prototypes, macros continued over lines, variables, a guard and
// declarations spread over lines.
constexpr const char* kHeader =
    "/* The run-time.\n   long _COMMENTED(int n); is prose */\n"
    "#ifndef H\n#define H\n"
    "#define _LATER(ms, label) \\\n  do {                 \\\n    if (_LATE(ms)) goto label; \\\n  } while (0)\n"
    "extern unsigned int timer, random;\n"
    "extern const unsigned char an0;\n"
    "void _EIDI(void);\n"
    "long _ABS(long n); // the absolute value\n"
    "unsigned int _PEEK(unsigned int address,\n                   unsigned char size);\n"
    "extern unsigned long _WIDE(const void* data, unsigned int);\n"
    "const unsigned char* _TEXT(unsigned char *s, float f, signed char c);\n"
    "#endif\n";

TEST(CPrototypes, EveryRoutineOfAHeaderWithItsResultAndParameterTypes) {
  const CPrototypes routines = ReadCPrototypes(kHeader);
  const CPrototypes expected = {
      {"_EIDI", {"void", {}}},
      {"_ABS", {"long", {"long"}}},
      {"_PEEK", {"unsigned int", {"unsigned int", "unsigned char"}}},
      {"_WIDE", {"unsigned long", {"const void*", "unsigned int"}}},
      {"_TEXT", {"const unsigned char*", {"unsigned char*", "float", "signed char"}}},
  };
  ASSERT_EQ(routines.size(), expected.size());
  for (const auto& [name, p] : expected) {
    const auto found = routines.find(name);
    ASSERT_NE(found, routines.end()) << name;
    EXPECT_EQ(found->second.result, p.result) << name;
    EXPECT_EQ(found->second.parameters, p.parameters) << name;
  }
}

// int is 16 bits on the board, long 32; plain char is signed.
TEST(CPrototypes, ACTypeIsTheBasicTypeOfItsWidthAndSign) {
  const struct {
    const char* c;
    int code;
  } kCases[] = {
      {"unsigned char", kTypeByte},    {"char", kTypeShort},          {"signed char", kTypeShort},
      {"int", kTypeInteger},           {"short", kTypeInteger},       {"signed", kTypeInteger},
      {"unsigned", kTypeWord},         {"unsigned int", kTypeWord},   {"unsigned short int", kTypeWord},
      {"long", kTypeLong},             {"long int", kTypeLong},       {"unsigned long", kTypeDword},
      {"const unsigned long", kTypeDword}, {"float", kTypeFloat},     {"volatile int", kTypeInteger},
      {"void", kUndefined},            {"unsigned char*", kUndefined}, {"long long", kUndefined},
      {"double", kUndefined},          {"uint8_t", kUndefined},       {"", kUndefined},
  };
  for (const auto& c : kCases) EXPECT_EQ(TypeCodeOfCType(c.c), c.code) << c.c;
}

}  // namespace
}  // namespace brisbc
