// Heads of subs and functions and label names, read before the parse.
#include <gtest/gtest.h>

#include "compiler_process.h"
#include "prescan.h"

namespace brisbc {
namespace {

PreScan Scan(const std::string& source) {
  brisbc_test::Scratch scratch;
  scratch.Write("s.brb", source);
  PreScan p;
  p.ScanFunctions(scratch.Path("s.brb"));
  p.ScanLabels(scratch.Path("s.brb"));
  return p;
}

struct HeadCase {
  const char* line;
  const char* name;
  int returnType;
  std::vector<int> byRef;
  std::vector<int> types;  // the parameters' type codes
};

class Heads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(Heads, Signature) {
  const PreScan p = Scan(GetParam().line);
  ASSERT_EQ(p.Signatures().size(), 1u);
  const CFunctionSignature& s = p.Signatures()[0];
  EXPECT_EQ(s.name, GetParam().name);
  EXPECT_EQ(s.returnType, GetParam().returnType);
  EXPECT_EQ(s.byRef, GetParam().byRef);
  EXPECT_EQ(s.types, GetParam().types);
}

INSTANTIATE_TEST_SUITE_P(
    PreScan, Heads,
    ::testing::Values(
        HeadCase{"function Sum(a as integer, byref b as long) as long", "Sum", 9, {0, 1}, {1, 9}},
        HeadCase{"sub Show()", "Show", 0, {}, {}},
        HeadCase{"sub Show", "Show", 0, {}, {}},
        HeadCase{"function Pick(v as integer)", "Pick", 0, {0}, {1}},
        HeadCase{"  FUNCTION\tTable(n as byte) as integer(4)", "Table", 12, {0}, {6}},
        // The text after "(" is one item holding ")", which still gives a flag.
        HeadCase{"Function Name() As String", "Name", 13, {0}, {0}},
        HeadCase{"sub Many(a as byte, _\r\n\r\n   byref b as word, c as long)\r\n", "Many", 0, {0, 1, 0}, {6, 7, 9}},
        HeadCase{"sub Cut(a as byte, _", "Cut", 0, {0}, {6}},
        // The "()" of an array parameter does not end the head.
        HeadCase{"sub Stats(byref v() as word, byref low as word)", "Stats", 0, {1, 1}, {12, 7}},
        HeadCase{"function Mean(byref v() as word, n as byte, byref t() as long) as word", "Mean", 7, {1, 0, 1},
                 {12, 6, 12}},
        HeadCase{"Sub Keep(ByVal f As Float, s As String * 8, Alias As DWord)", "Keep", 0, {0, 0, 0}, {11, 13, 8}}));

// Lines are passed over by their first letters: only a first word Sub or
// Function makes a head, whatever blanks, tabs or returns come before it.
TEST(PreScan, OnlyTheFirstWordMakesAHead) {
  const PreScan p = Scan(
      "subtotal = 1\nSub_x()\ns = 2\nfunctional(a)\nfun = 3\nx = 1: sub Late()\n"
      "        \t sub A(byref q as byte)\n    \r\tFunction B() as byte\n            sUB C\n   \n");
  std::vector<std::string> names;
  for (const CFunctionSignature& s : p.Signatures()) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(p.Signatures()[0].byRef, std::vector<int>{1});
}

// A byte-order mark before the first line leaves its head and labels as they are.
TEST(PreScan, AByteOrderMarkAtTheStartIsReadPast) {
  const PreScan heads = Scan("\xEF\xBB\xBFsub Bump(byref a as byte)\nFunction Two() as word\n");
  ASSERT_EQ(heads.Signatures().size(), 2u);
  EXPECT_EQ(heads.Signatures()[0].name, "Bump");
  EXPECT_EQ(heads.Signatures()[0].byRef, std::vector<int>{1});
  EXPECT_EQ(Scan("\xEF\xBB\xBFStart: x = 1\n").Labels(), std::vector<std::string>{"Start"});
}

// Colons are looked for once per read block: lines far apart, between them
// many without one, each give their labels.
TEST(PreScan, LabelsFarApartInOneBlock) {
  std::string source = "a: b:\n";
  for (int i = 0; i < 2000; ++i) source += "    x = x + 1\n";
  source += "c:\n";
  for (int i = 0; i < 2000; ++i) source += "    x = x + 1\n";
  source += "  d: e = 1 : f:";
  const PreScan p = Scan(source);
  EXPECT_EQ(p.Labels(), (std::vector<std::string>{"a", "b", "c", "d", "", "f"}));
}

TEST(PreScan, LookupsAnswerFromTheFirstHeadOfAName) {
  const PreScan p = Scan("sub Twice(byref a as byte, b as byte)\nfunction twice() as long\n");
  EXPECT_TRUE(p.IsFunctionName("TWICE"));
  EXPECT_FALSE(p.IsFunctionName("Once"));
  EXPECT_EQ(p.GetFunctionReturnType("twice"), 0);
  EXPECT_EQ(p.GetFunctionReturnType("once"), 0);
  EXPECT_EQ(p.IsByRefParameter("twice", 0), 1);
  EXPECT_EQ(p.IsByRefParameter("twice", 1), 0);
  EXPECT_EQ(p.IsByRefParameter("twice", 2), 0);
  EXPECT_EQ(p.IsByRefParameter("once", 0), 0);
}

// A name asked before a later scan added it is answered anew after that scan.
TEST(PreScan, LookupsSeeNamesOfALaterScan) {
  brisbc_test::Scratch scratch;
  scratch.Write("s.brb", "Again:\nsub Again()\n");
  PreScan p;
  EXPECT_FALSE(p.IsFunctionName("again"));
  p.ScanLabels(scratch.Path("s.brb"));
  EXPECT_TRUE(p.IsLabelName("again"));
  EXPECT_FALSE(p.IsFunctionName("again"));
  p.ScanFunctions(scratch.Path("s.brb"));
  EXPECT_TRUE(p.IsFunctionName("again"));
  EXPECT_TRUE(p.IsLabelName("Again"));
  EXPECT_TRUE(p.IsLabelName("again"));
}

TEST(PreScan, LabelsAreTheWordsBeforeAColon) {
  const PreScan p = Scan("Start: x = 1\na = b : c = d\n  ' note: here\n\"s:t\"\n");
  // Plain text: comments and strings are not recognised.
  EXPECT_EQ(p.Labels(), (std::vector<std::string>{"Start", "", "note", "\"s"}));
  EXPECT_TRUE(p.IsLabelName("START"));
  EXPECT_TRUE(p.IsLabelName(""));
  EXPECT_FALSE(p.IsLabelName("x"));
}

// The parser asks with the C spelling: a C word behind "_", as for procedures.
TEST(PreScan, LabelsNamedWithCWordsAnswerToTheirCSpelling) {
  const PreScan p = Scan("Break:\nregister:\nagain:\n");
  EXPECT_TRUE(p.IsLabelName("_break"));
  EXPECT_TRUE(p.IsLabelName("_REGISTER"));
  EXPECT_TRUE(p.IsLabelName("again"));
  EXPECT_FALSE(p.IsLabelName("break"));
}

TEST(PreScan, SplitFirst) {
  std::string word;
  std::string_view rest = "  a  ,  b , c \t";
  SplitFirst(word, rest, ',');
  EXPECT_EQ(word, "a");
  EXPECT_EQ(rest, "b , c");
  rest = "\tlast\r\n";
  SplitFirst(word, rest, ',');
  EXPECT_EQ(word, "last");
  EXPECT_EQ(rest, "");
}

// Lines of very many words or parameters are read whole, each item once.
TEST(PreScan, LongLinesGiveEveryItem) {
  const std::size_t n = 100000;
  std::string head = "sub Wide(";
  std::string words;
  for (std::size_t i = 0; i < n; ++i) {
    head += i % 2 ? "byref b as byte, " : "a as byte, ";
    words += "w: ";
  }
  head += "z as byte)\n";
  const PreScan p = Scan(head + words + "\n");
  ASSERT_EQ(p.Signatures().size(), 1u);
  const std::vector<int>& byRef = p.Signatures()[0].byRef;
  ASSERT_EQ(byRef.size(), n + 1);
  EXPECT_EQ(byRef[1], 1);
  EXPECT_EQ(byRef[n], 0);
  EXPECT_EQ(p.Labels().size(), n);
}

// The compile's single read of the source finds what the two scans find, across
// block ends, continued heads, carriage returns and a last line without a feed.
TEST(PreScan, OneReadFindsWhatEachScanFinds) {
  std::string source = "sub A(x as byte, _\r\n \t\r\n  byref y as word) ' Here:\r\n";
  source += std::string(70000, ' ') + "Far: sub B(byref q as long)\n";
  for (int i = 0; i < 3000; ++i) source += "  t" + std::to_string(i) + ": \tfunction F" + std::to_string(i) + "(a)\n";
  source += "function Last(byref v as byte) as word\r\nEnd:";
  brisbc_test::Scratch scratch;
  scratch.Write("s.brb", source);
  PreScan once, twice;
  once.Scan(scratch.Path("s.brb"));
  twice.ScanFunctions(scratch.Path("s.brb"));
  twice.ScanLabels(scratch.Path("s.brb"));
  EXPECT_EQ(once.Labels(), twice.Labels());
  EXPECT_EQ(once.Labels().size(), 3003u);
  EXPECT_EQ(once.Labels().back(), "End");
  ASSERT_EQ(once.Signatures().size(), twice.Signatures().size());
  ASSERT_EQ(once.Signatures().size(), 2u);
  EXPECT_EQ(once.Signatures()[0].byRef, (std::vector<int>{0, 1}));
  EXPECT_EQ(once.Signatures()[1].name, "Last");
  EXPECT_EQ(once.Signatures()[1].returnType, twice.Signatures()[1].returnType);
}

}  // namespace
}  // namespace brisbc
