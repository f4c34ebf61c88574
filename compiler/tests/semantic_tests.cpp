// The parser's semantic helpers: initializer shapes, argument type lists,
// bit indices, persistent size factors, peripheral records, variable reads.
#include <gtest/gtest.h>

#include "parser_probe.h"

namespace brisbc {
namespace {

// Values builds a group of plain values and Nested a group of sub-groups. The remaining member is
// left empty in both.
InitializerGroup Values(std::vector<std::int64_t> v) { return InitializerGroup{std::move(v), {}, {}}; }
InitializerGroup Nested(std::vector<InitializerGroup> g) { return InitializerGroup{{}, {}, std::move(g)}; }

// A Word array with dimensions {2, 3} accepts only two groups of three values. A flat list of six,
// three groups of two, or a short second group are each refused, with one message on stderr.
TEST(Semantics, InitializerShapesFollowTheDimensions) {
  struct Case {
    const char* shown;
    InitializerGroup outer;
    bool ok;
  };
  const Case cases[] = {
      {"{{1,2,3},{4,5,6}}", Nested({Values({1, 2, 3}), Values({4, 5, 6})}), true},
      {"{1,2,3,4,5,6}", Values({1, 2, 3, 4, 5, 6}), false},
      {"{{1,2},{3,4},{5,6}}", Nested({Values({1, 2}), Values({3, 4}), Values({5, 6})}), false},
      {"{{1,2,3},{4,5}}", Nested({Values({1, 2, 3}), Values({4, 5})}), false},
  };
  for (const Case& c : cases) {
    ParserProbe probe("");
    CSymbol* a = probe.Declare("a", kTypeWord);
    a->dimensions = {2, 3};
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe.CheckCounts({c.outer}, *a), c.ok) << c.shown;
    const std::string err = testing::internal::GetCapturedStderr();
    // The line reported is 0 because the probe's source is empty and nothing has been scanned.
    EXPECT_EQ(err, c.ok ? "" : "Error /P.BRB 0 : number of initializers not matched\n") << c.shown;
  }
}

TEST(Semantics, ArgumentTypeAndKindLists) {
  ParserProbe probe("");
  std::vector<std::string> bits;
  for (int i = 1; i <= 10; ++i) bits.push_back("b" + std::to_string(i));
  probe.SetBitVariables(bits);
  // The lookup ignores case: "B9" finds b9. The ninth and tenth names give 0 and 1, and an unknown
  // name gives -1.
  EXPECT_EQ(probe.BitIndexOf("B9"), 0);
  EXPECT_EQ(probe.BitIndexOf("b10"), 1);
  EXPECT_EQ(probe.BitIndexOf("other"), -1);

  probe.SetArguments({{kTypeByte, 2, 1}, {kTypeShort, 1, 1}, {kTypeCharLiteral, 1, 1}, {kTypeWord, 2, 1},
                      {kTypeInteger, 0, 1}, {kTypePersistentDword, 2, 1}, {kTypeLong, 2, 1},
                      {kTypeBit, kExprVariable, 1}, {kTypeBoolean, kExprCompound, 1}, {kTypeFloat, 2, 1},
                      {kTypeArray, 2, 30}, {kTypeString, 2, 8}, {kUndefined, 0, 1}},
                     {"x", "1", "\"a\"c", "w", "i+1", "p", "l", "b10", "b1&&b2", "f", "arr", "s", "u"});
  std::int32_t types[kArgumentListSize];
  testing::internal::CaptureStderr();
  probe.TypeList(types);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Entries past the thirteen arguments are 255. The array entry 0xBE equals 0xA0 | 30, its size,
  // and the String entry 0x68 equals 0x60 | 8, its length.
  const std::int32_t expected[kArgumentListSize] = {0, 1, 1, 2, 3, 4, 5, 9, 8, 0x44, 0xBE, 0x68, 0, 255, 255};
  for (std::size_t i = 0; i < kArgumentListSize; ++i) EXPECT_EQ(types[i], expected[i]) << i;

  std::int32_t kinds[kArgumentListSize];
  probe.KindList(kinds);
  // A Bit or Boolean goes to a System function as the byte that holds it.
  const std::int32_t expectedKinds[kArgumentListSize] = {0, 1, 1, 2, 3, 4, 5, 0, 0, 0x44, 10, 6, 0, 255, 255};
  for (std::size_t i = 0; i < kArgumentListSize; ++i) EXPECT_EQ(kinds[i], expectedKinds[i]) << i;
}

// Seventeen records are given but only kArgumentListSize are read: the sentinel one slot past the
// list shows that TypeList writes nothing beyond it.
TEST(Semantics, ArgumentListsHoldFifteenAndLargeArraysAreReported) {
  ParserProbe probe("");
  // An array of 16 words is 32 bytes: too large; the size runs into the type bits.
  std::vector<ArgumentRecord> records(17, ArgumentRecord{kTypeWord, 2, 1});
  records[0] = ArgumentRecord{kTypeArray, 2, 32};
  records[16] = ArgumentRecord{kTypeArray, 2, 64};  // beyond the list: never looked at
  probe.SetArguments(records, {});
  std::int32_t types[kArgumentListSize + 1];
  types[kArgumentListSize] = -1;
  testing::internal::CaptureStderr();
  probe.TypeList(reinterpret_cast<std::int32_t(&)[kArgumentListSize]>(types));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error /P.BRB 0 : array size is greater than 31.\n");
  // 0xA0 | 32 is still 0xA0, because bit 0x20 is already set in it. The size of 32 is lost in the
  // type bits, and the error is reported.
  EXPECT_EQ(types[0], 0xA0);
  EXPECT_EQ(types[14], 2);
  EXPECT_EQ(types[kArgumentListSize], -1);
}

// The suffix at a level multiplies the dimensions from that index on by the element size. For Word
// w with dimensions {4, 5}: level 1 gives *5*2 and level 2 gives *2. A Byte of size 1 gets no
// factor at all.
TEST(Semantics, PersistentSizeFactors) {
  ParserProbe probe("");
  CSymbol* w = probe.Declare("w", kTypePersistentWord);
  w->dimensions = {4, 5};
  EXPECT_EQ(probe.SizeSuffix(1, *w), "*5*2");
  EXPECT_EQ(probe.SizeSuffix(2, *w), "*2");
  CSymbol* f = probe.Declare("f", kTypePersistentFloat);
  EXPECT_EQ(probe.SizeSuffix(0, *f), "*4");
  CSymbol* d = probe.Declare("d", kTypePersistentDword);
  d->dimensions = {3};
  EXPECT_EQ(probe.SizeSuffix(0, *d), "*3*4");
  CSymbol* b = probe.Declare("b", kTypePersistentByte);
  EXPECT_EQ(probe.SizeSuffix(0, *b), "");
}

// With Word a of dimensions {4, 5}: a(1) is a row of 5*2 = 10 bytes and the whole of a is 4*5*2 =
// 40. A persistent element is read at base + first index * 5*2 + second index * 2, so pw(2, i + 1)
// reads from 10+(2)*5*2+(i+1)*2.
TEST(Semantics, ReadsOfArraysAndPersistentVariables) {
  struct Case {
    const char* source;
    const char* text;
    int type;
    const char* access;
    int size;  // of the last variable as an argument
  };
  const Case cases[] = {
      {"a(1)", "a[1]", kTypeArray, "a(1)", 10},
      {"a(1, 2)", "a[1][2]", kTypeWord, "a(1,2)", 1},
      {"a", "a", kTypeArray, "a", 40},
      {"s", "s", kTypeString, "s", 8},
      {"pw(2, i + 1)", "_PEEKWORD(10+(2)*5*2+(i+1)*2)", kTypePersistentWord, "pw(2,i+1)", 1},
      {"pb", "_PEEKBYTE(3)", kTypePersistentByte, "pb", 1},
      {"r", "(*r)", kTypeLong, "r", 1},
  };
  for (const Case& c : cases) {
    ParserProbe probe(c.source);
    probe.Declare("a", kTypeWord)->dimensions = {4, 5};
    probe.Declare("s", kTypeString)->stringLength = 8;
    CSymbol* pw = probe.Declare("pw", kTypePersistentWord);
    pw->dimensions = {4, 5};
    pw->eepromAddress = 10;
    probe.Declare("pb", kTypePersistentByte)->eepromAddress = 3;
    probe.Declare("i", kTypeInteger);
    // A type code raised by 100 makes r read through a pointer as (*r), with its base type Long.
    probe.Declare("r", kTypeLong + 100);
    int type, kind;
    EXPECT_EQ(probe.Expression(type, kind), c.text) << c.source;
    EXPECT_EQ(type, c.type) << c.source;
    EXPECT_EQ(kind, kExprVariable) << c.source;
    EXPECT_EQ(probe.LastVarAccess(), c.access) << c.source;
    EXPECT_EQ(probe.SizeOfLastVariable(type), c.size) << c.source;
    EXPECT_EQ(probe.ByRef("r"), "(*r)");
    EXPECT_EQ(probe.ByRef("i"), "i");
  }
}

// MarkUsed matches names regardless of case and ignores unknown ones. AddEvent refuses an event
// name already recorded for the same peripheral, whatever its case. It returns true for an unknown
// peripheral but records nothing there.
TEST(Semantics, PeripheralRecords) {
  ParserProbe probe("");
  probe.AddPeripheral("servo", "arm", 3);
  probe.AddPeripheral("lcd", "panel", 4);
  probe.MarkUsed("ARM");
  probe.MarkUsed("nothing");
  EXPECT_TRUE(probe.AddEvent("arm", "Done"));
  EXPECT_FALSE(probe.AddEvent("Arm", "DONE"));
  EXPECT_TRUE(probe.AddEvent("nobody", "x"));
  const auto& p = probe.Peripherals();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(p[0].used);
  EXPECT_TRUE(p[0].hasEventProcedures);
  EXPECT_EQ(p[0].eventNames, std::vector<std::string>{"Done"});
  EXPECT_FALSE(p[1].used);
  EXPECT_FALSE(p[1].hasEventProcedures);
  EXPECT_EQ(p[1].id, 4);
}

// Spaces around items are dropped, and in every case shown the result ends with a comma.
TEST(Semantics, MergeListItems) {
  EXPECT_EQ(MergeListItems("a, b", "x, ,y"), "a,,b,");
  EXPECT_EQ(MergeListItems("a", "x,y"), "a,,");
  EXPECT_EQ(MergeListItems("", ""), ",");
  // A comma inside a literal belongs to its argument.
  EXPECT_EQ(MergeListItems("\"a,b\" ,[',' ,'\\'' ]", "x,x,x"), "\"a,b\",[',','\\'' ],");
  // So does a comma inside the parentheses of a call.
  EXPECT_EQ(MergeListItems("96+i,_PEEK((64+i),1)", "x,x"), "96+i,_PEEK((64+i),1),");
  EXPECT_EQ(MergeListItems("[_PEEK(3,1), v]", "x,x"), "[_PEEK(3,1),v],");
}

// Signedness returns a negative value for a signed expression. The result is signed when the first
// or the last operand is signed, so w + w2 and w2 << w stay unsigned.
TEST(Semantics, SignednessFollowsTheFirstAndTheLastOperand) {
  struct Case {
    const char* expression;
    bool isSigned;
  };
  const Case cases[] = {
      {"i", true},          {"w", false},         {"i + n", true},       {"w + w2", false},
      {"w + i", true},      {"i + w", true},      {"w * i", true},       {"w * w2 * i", true},
      {"w + w2 + i", true}, {"i + w + w2", true}, {"(i) + w", true},    {"w < i", true},
      {"l", true},          {"w * l", true},      {"w2 << w", false},
  };
  for (const Case& c : cases) {
    ParserProbe probe(c.expression);
    probe.Declare("i", kTypeInteger);
    probe.Declare("n", kTypeInteger);
    probe.Declare("w", kTypeWord);
    probe.Declare("w2", kTypeWord);
    probe.Declare("l", kTypeLong);
    EXPECT_EQ(probe.Signedness() < 0, c.isSigned) << c.expression;
  }
}

// Tag groups the numeric types, Boolean and Bit under INT. An undefined type is reported and gets
// an empty tag.
TEST(Semantics, ArgumentTagsAndRanges) {
  ParserProbe probe("");
  const std::pair<int, const char*> tags[] = {
      {kTypeFloatConstant, "FLOAT"}, {kTypeFloat, "FLOAT"}, {kTypeInteger, "INT"}, {kTypeShort, "INT"},
      {kTypeCharLiteral, "INT"},     {kTypeByte, "INT"},    {kTypeWord, "INT"},    {kTypeDword, "INT"},
      {kTypeLong, "INT"},            {kTypeString, "STRING"}, {kTypeArray, "ARRAY"}, {kTypeLabel, "LABEL"},
      {kTypeBoolean, "INT"},         {kTypeBit, "INT"},
  };
  for (const auto& [code, tag] : tags) EXPECT_EQ(probe.Tag(code), tag) << code;
  testing::internal::CaptureStderr();
  EXPECT_EQ(probe.Tag(kUndefined), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error /P.BRB 0 : Function not supported!\n");

  ParserProbe ranges("");
  CSymbol* b = ranges.Declare("b", kTypeByte);
  CSymbol* f = ranges.Declare("f", kTypeFloat);
  CSymbol* s = ranges.Declare("s", kTypeString);
  testing::internal::CaptureStderr();
  // Only the Byte value 256 is reported. 255 fits, and the String value and the float 0.0 pass
  // without a message.
  ranges.CheckRange("b", *b, "255");
  ranges.CheckRange("f", *f, "0.0");
  ranges.CheckRange("s", *s, "12");
  ranges.CheckRange("b", *b, "256");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error /P.BRB 0 : b is out of range (256)\n");
  ParserProbe floats("");
  CSymbol* g = floats.Declare("g", kTypeFloat);
  testing::internal::CaptureStderr();
  // A nonzero float as small as 1e-39 is reported, while 0.0 above passed.
  floats.CheckRange("g", *g, "1e-39");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error /P.BRB 0 : g is out of range (1e-39)\n");
}

// Constants fold in 64 bits, so 3000000000 and 1 << 40 keep their full values. ~0 and !7 keep
// their text but fold to -1 and 0, while comparisons and not 0 fold into the text 1.
TEST(Semantics, FoldsKeepSixtyFourBitsInTheRegister) {
  struct Case {
    const char* expression;
    const char* text;
    std::int64_t value;
  };
  const Case cases[] = {
      {"3000000000 + 0", "3000000000", 3000000000LL},
      {"2 * 3 * 4", "24", 24},
      {"-5", "-5", -5},
      {"~0", "~0", -1},
      {"!7", "!7", 0},
      {"1 < 2", "1", 1},
      {"1 << 40", "1099511627776", 1LL << 40},
      {"&hFFFFFFFF or 0", "4294967295", 4294967295LL},
      {"not 0", "1", 1},
  };
  for (const Case& c : cases) {
    ParserProbe probe(c.expression);
    int type, kind;
    EXPECT_EQ(probe.Expression(type, kind), c.text) << c.expression;
    EXPECT_EQ(kind, kExprConstant) << c.expression;
    EXPECT_EQ(probe.LastConstant(), c.value) << c.expression;
  }
}

// Each operator level refuses a persistent operand with its own message. The type of the result is
// what that level yields, such as Boolean for a comparison.
TEST(Semantics, PersistentOperandsAreRefusedByEveryLevel) {
  struct Case {
    const char* expression;
    const char* message;
    int type;
  };
  const Case cases[] = {
      {"p * 2", "Persistent type doesn't support Mul/Div/Mod operation!", kTypePersistentByte},
      {"1 + p", "Persistent type doesn't support add/sub operation!", kTypePersistentByte},
      {"p << 1", "Persistent type doesn't support shift operation!", kTypeInteger},
      {"p < 1", "Persistent type doesn't support relative operation!", kTypeBoolean},
      {"p = 1", "Persistent type doesn't support relative operation!", kTypeBoolean},
      {"p or 1", "Persistent type doesn't support logic operation!", kTypeInteger},
  };
  for (const Case& c : cases) {
    ParserProbe probe(c.expression);
    probe.Declare("p", kTypePersistentWord)->eepromAddress = 2;
    int type, kind;
    testing::internal::CaptureStderr();
    probe.Expression(type, kind);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Error /P.BRB 1 : ") + c.message + "\n")
        << c.expression;
    EXPECT_EQ(type, c.type) << c.expression;
  }
}

// Not stands at the start of a condition only: where an operand should
// start, the refusal says so and names the bracket that holds it.
TEST(Semantics, NotInsideAConditionNamesTheBracketItNeeds) {
  // The message uses Not as written in the source. It quotes the operand after Not, or ... when
  // that operand is in brackets.
  const std::string note = ": Not stands only at the start of a condition and applies to all that follows: write ";
  const std::pair<const char*, std::string> cases[] = {
      {"hot And Not night", "Error /P.BRB 1 : invalid item" + note + "(Not night) in brackets\n"},
      {"hot Or NOT 3", "Error /P.BRB 1 : invalid item: NOT stands only at the start of a condition and applies to "
                       "all that follows: write (NOT 3) in brackets\n"},
      {"1 + Not (hot)", "Error /P.BRB 1 : invalid item" + note + "(Not ...) in brackets\n"},
      {"hot And (Not night)", ""},
      {"Not hot And night", ""},
  };
  for (const auto& [source, error] : cases) {
    ParserProbe probe(source);
    probe.Declare("hot", kTypeByte);
    probe.Declare("night", kTypeByte);
    int type, kind;
    testing::internal::CaptureStderr();
    probe.Expression(type, kind);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), error) << source;
  }
}

TEST(Semantics, MembersLabelsAndNamedConstants) {
  struct Case {
    const char* source;
    const char* text;
    int type;
    int kind;
    std::string error;
  };
  // Color.Red becomes the lower-case named constant color_red. A member on a plain variable is
  // reported but still yields v_x. Again is read as a label only because PreScanLabels found it on
  // the line after the expression.
  const Case cases[] = {
      {"Color.Red", "color_red", kTypeInteger, kExprNamedConstant, ""},
      {"Color.1", "", kUndefined, kExprCompound, "Error /P.BRB 1 : invalid item\n"},
      {"v.x", "v_x", kTypeInteger, kExprNamedConstant, "Error /P.BRB 1 : syntax error; found '.'\n"},
      {"Again", "again", kTypeLabel, kExprLabel, ""},
      {"fc", "fc", kTypeFloatConstant, kExprNamedConstant, ""},
      {"-fc", "-fc", kTypeFloatConstant, kExprNamedConstant, ""},
      {"(v + 1)", "(v+1)", kTypeInteger, kExprGroup, ""},
      // No operand: reported, and the operator still takes the next one.
      {"* 2", "*2", kTypeInteger, kExprCompound, "Error /P.BRB 1 : invalid item\n"},
  };
  for (const Case& c : cases) {
    // The added line defines the label Again, so that the label prescan has something to find.
    ParserProbe probe(std::string(c.source) + "\nAgain: v = 1\n");
    probe.PreScanLabels();
    probe.DeclareKind("color", kKindEnum);
    probe.Declare("v", kTypeInteger);
    probe.Declare("fc", kTypeFloatConstant + 50);
    int type, kind;
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe.Expression(type, kind), c.text) << c.source;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.source;
    EXPECT_EQ(type, c.type) << c.source;
    EXPECT_EQ(kind, c.kind) << c.source;
  }
}

}  // namespace
}  // namespace brisbc
