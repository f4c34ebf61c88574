// The C file and line map, the target float, the syntax-error table and the
// symbol table, driven directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "codegen.h"
#include "compiler_process.h"
#include "errors.h"
#include "parser.h"
#include "symbols.h"
#include "target_float.h"
#include "types.h"

namespace brisbc {
namespace {

using brisbc_test::Scratch;

TEST(CodeGenerator, EveryPhysicalLineOfTheCFileHasItsMapRecord) {
  Scratch scratch;
  CCodeGenerator code;
  code.EmitLine("a", true, 5);
  code.EmitText("b", false);
  code.EmitText("c", false);
  code.EmitLine("", false, 5);
  code.EmitLine("x;\ny;", false, 7);
  code.EmitLine("z\n", false, 9);
  ASSERT_TRUE(code.Write(scratch.Path("p.C"), scratch.Path("p.map")).ok);
  // Each physical line ends with a carriage return and line feed, including the empty last line
  // that "z\n" leaves.
  EXPECT_EQ(scratch.Read("p.C"), "a\r\nbc\r\nx;\r\ny;\r\nz\r\n\r\n");
  // One eight-byte record per C line: the source line, then the C line counted from 1, each as
  // four little-endian bytes. The length 48 is passed because the literal holds zero bytes that
  // would otherwise end the string early.
  const std::string expected(
      "\x05\0\0\0\x01\0\0\0"
      "\x05\0\0\0\x02\0\0\0"
      "\x07\0\0\0\x03\0\0\0"
      "\x07\0\0\0\x04\0\0\0"
      "\x09\0\0\0\x05\0\0\0"
      "\x09\0\0\0\x06\0\0\0",
      48);
  EXPECT_EQ(scratch.Read("p.map"), expected);
}

// Write with nothing emitted still creates both files, truncating whatever they held before.
TEST(CodeGenerator, NoLinesGiveEmptyFilesAndOldContentsGo) {
  Scratch scratch;
  scratch.Write("p.C", "old");
  scratch.Write("p.map", "old");
  CCodeGenerator code;
  ASSERT_TRUE(code.Write(scratch.Path("p.C"), scratch.Path("p.map")).ok);
  EXPECT_TRUE(scratch.Exists("p.C"));
  EXPECT_EQ(scratch.Read("p.C"), "");
  EXPECT_EQ(scratch.Read("p.map"), "");
}

TEST(CodeGenerator, AFileThatCannotBeCreatedIsNamed) {
  Scratch scratch;
  CCodeGenerator code;
  code.EmitLine("a", false, 1);
  // The C path is valid and only the map's directory is missing, so the map's path is the one
  // named in failedPath.
  const auto r = code.Write(scratch.Path("p.C"), scratch.Path("no/such/p.map"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedPath, scratch.Path("no/such/p.map"));
  EXPECT_EQ(r.why, "No such file or directory");  // the path is named beside it
}

// A large program's output goes to its files while it grows; the files are
// the ones the held form writes, and a compile that stops leaves the old ones.
TEST(CodeGenerator, StreamedOutputIsTheHeldOutput) {
  Scratch scratch;
  // Every seventh line, counting from i = 0, carries a line feed inside it and becomes two
  // physical lines, so C line numbers run ahead of the source numbers given.
  const auto emitMany = [](CCodeGenerator& code) {
    // Well past one buffer block, with line feeds inside lines too.
    for (int i = 0; i < 70000; ++i) code.EmitLine("x" + std::to_string(i) + (i % 7 ? ";" : ";\ny;"), false, i);
  };
  // Holds every line in memory and writes both files only at Write, as the reference for the
  // streamed output.
  CCodeGenerator held;
  emitMany(held);
  ASSERT_TRUE(held.Write(scratch.Path("held.C"), scratch.Path("held.map")).ok);

  scratch.Write("p.C", "old");
  scratch.Write("p.map", "old");
  {
    // Streams but is destroyed without Write; the targets must still read "old" both while it runs
    // and after it is gone.
    CCodeGenerator stopped;
    stopped.StreamTo(scratch.Path("p.C"), scratch.Path("p.map"));
    emitMany(stopped);
    EXPECT_EQ(scratch.Read("p.C"), "old");
  }
  EXPECT_EQ(scratch.Read("p.C"), "old");
  EXPECT_EQ(scratch.Read("p.map"), "old");

  CCodeGenerator streamed;
  streamed.StreamTo(scratch.Path("p.C"), scratch.Path("p.map"));
  emitMany(streamed);
  // Write is given the same paths as StreamTo, which completes the streamed files rather than
  // writing a second copy.
  ASSERT_TRUE(streamed.Write(scratch.Path("p.C"), scratch.Path("p.map")).ok);
  // Over 600000 bytes makes sure the stream has passed at least one buffer block before the
  // comparison.
  EXPECT_GT(scratch.Read("p.C").size(), 600000u);
  EXPECT_EQ(scratch.Read("p.C"), scratch.Read("held.C"));
  EXPECT_EQ(scratch.Read("p.map"), scratch.Read("held.map"));
  // No temporary file stays behind.
  std::vector<std::string> names;
  // Only the four target files may be in the directory, so anything the stream used while running
  // must be gone after Write.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Dir()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"held.C", "held.map", "p.C", "p.map"}));
}

TEST(CodeGenerator, AStreamedFileThatCannotBeCreatedIsNamed) {
  Scratch scratch;
  CCodeGenerator code;
  // The C path's directory does not exist; the failure must come out of Write, naming that path.
  code.StreamTo(scratch.Path("no/such/p.C"), scratch.Path("p.map"));
  code.EmitLine("a", false, 1);
  const auto r = code.Write(scratch.Path("no/such/p.C"), scratch.Path("p.map"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedPath, scratch.Path("no/such/p.C"));
  EXPECT_EQ(r.why, "No such file or directory");
  // The map must not be created when the C file fails.
  EXPECT_FALSE(scratch.Exists("p.map"));
}

// size is 4 or 3 bytes; for 3 the last array element must stay zero.
struct FloatCase {
  double value;
  int size;
  std::array<std::uint8_t, 4> bytes;
};

class TargetFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(TargetFloat, Bytes) {
  // The four-byte cases follow the IEEE single layout, least significant byte first: 1.0 gives
  // 0x3F800000 as 00 00 80 3F.
  EXPECT_EQ(DoubleToTargetFloat(GetParam().value, GetParam().size), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Floats, TargetFloat,
    ::testing::Values(FloatCase{1.0, 4, {0x00, 0x00, 0x80, 0x3F}},
                      FloatCase{-2.5, 4, {0x00, 0x00, 0x20, 0xC0}},
                      FloatCase{0.1, 4, {0xCD, 0xCC, 0xCC, 0x3D}},
                      FloatCase{0.0, 4, {0, 0, 0, 0}},
                      FloatCase{3.0e38, 4, {0xE6, 0xB1, 0x61, 0x7F}},
                      // Rounding carries from the fraction into the exponent.
                      FloatCase{1.99999997, 4, {0x00, 0x00, 0x00, 0x40}},
                      // Three bytes: low fraction, sign and top fraction bits, exponent.
                      FloatCase{1.0, 3, {0x00, 0x00, 0x7F, 0x00}},
                      FloatCase{-2.5, 3, {0x00, 0xA0, 0x80, 0x00}},
                      FloatCase{0.1, 3, {0xCD, 0x4C, 0x7B, 0x00}}));

struct MessageCase {
  int n;
  const char* text;
};

class SyntaxMessages : public ::testing::TestWithParam<MessageCase> {};

// Numbers past the end of the table and negative ones are not looked up in it; they come back as
// "error" followed by the number.
TEST_P(SyntaxMessages, Text) { EXPECT_EQ(SyntaxErrorMessage(GetParam().n), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Errors, SyntaxMessages,
    ::testing::Values(MessageCase{0, "EOF expected"}, MessageCase{1, "cr expected"},
                      MessageCase{5, "Identifier expected"}, MessageCase{12, "conString expected"},
                      MessageCase{13, "\"?\" expected"}, MessageCase{14, "\"cls\" expected"},
                      MessageCase{22, "\"cr\" expected"}, MessageCase{27, "\")\" expected"},
                      MessageCase{52, "\"\\\\\" expected"}, MessageCase{59, "\"\\\\=\" expected"},
                      MessageCase{92, "\"debug\" expected"}, MessageCase{129, "\"#elif\" expected"},
                      MessageCase{130, "??? expected"}, MessageCase{131, "invalid debug formatter"},
                      MessageCase{135, "invalid backslash parameter"},
                      MessageCase{139, "invalid parameter list"},
                      MessageCase{147, "invalid Mul/Div operator"},
                      MessageCase{151, "invalid item"}, MessageCase{157, "invalid variable declaration"},
                      MessageCase{166, "invalid statement"}, MessageCase{167, "invalid directive"},
                      MessageCase{172, "invalid global variable declaration"},
                      MessageCase{173, "invalid array initialization"}, MessageCase{174, "error 174"},
                      MessageCase{-1, "error -1"}));

// A parser over an empty source, for driving the symbol table; its errors go
// to standard error as without a window.
struct SymbolBench {
  // Members are destroyed in reverse order, so the symbol table goes before the parser and the
  // parser before the scanner it reads.
  Scratch scratch;
  IdeChannel channel;
  // "/P.BRB" is the file name that reported errors carry, as the duplicate test's captured message
  // shows.
  CErrorReporter errors{channel, "/P.BRB"};
  PreScan preScan;
  std::unique_ptr<CScanner> scanner;
  std::unique_ptr<CParser> parser;
  std::unique_ptr<CSymbolTable> symbols;
  SymbolBench() {
    // The empty source file must exist before the scanner is built, which is why the scanner,
    // parser and table are made in the constructor body.
    scratch.Write("p.brb", "");
    scanner = std::make_unique<CScanner>(scratch.Path("p.brb"));
    parser = std::make_unique<CParser>(*scanner, errors, preScan);
    symbols = std::make_unique<CSymbolTable>(*parser);
  }
};

TEST(SymbolTable, ScopesShadowAndCloseAndNamesIgnoreCase) {
  SymbolBench b;
  b.symbols->OpenScope();
  // The first scope opened is level 0; the next is level 1.
  EXPECT_EQ(b.symbols->CurLevel(), 0);
  CSymbol* global = b.symbols->NewObj("Count", kKindVariable, 1);
  // Names are stored lower-cased, so lookups in any case find them.
  EXPECT_EQ(global->name, "count");
  b.symbols->OpenScope();
  CSymbol* local = b.symbols->NewObj("COUNT", kKindVariable, 9);
  EXPECT_EQ(local->level, 1);
  // The innermost scope wins: the level-1 COUNT hides the level-0 Count until its scope closes.
  EXPECT_EQ(b.symbols->Find("count", false), local);
  b.symbols->CloseScope();
  EXPECT_EQ(b.symbols->Find("CoUnT", false), global);
  EXPECT_EQ(b.errors.Count(), 0);
  // Unknown without report: the undefined symbol, and nothing is said.
  const CSymbol* none = b.symbols->Find("other", false);
  EXPECT_EQ(none, b.symbols->Undefined());
  EXPECT_EQ(none->name, "undef");
  EXPECT_EQ(b.errors.Count(), 0);
}

TEST(SymbolTable, ADuplicateIsReportedAndTheFirstIsFound) {
  SymbolBench b;
  b.symbols->OpenScope();
  CSymbol* first = b.symbols->NewObj("Count", kKindVariable, 1);
  testing::internal::CaptureStderr();
  b.symbols->NewObj("count", kKindVariable, 6);
  // The line number is 0 because the empty source was never scanned.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error /P.BRB 0 : name declared twice\n");
  EXPECT_EQ(b.symbols->Find("COUNT", false), first);
  // The duplicate is still entered behind the first: removing the found one uncovers the second,
  // with its type 6.
  b.symbols->Remove("count");
  EXPECT_EQ(b.symbols->Find("count", false)->type, 6);
}

// Removing a name that shadows another shows the outer one again, and closing
// the scope afterwards leaves the outer one in place; a closed scope's names
// are gone when a scope of the same level opens.
TEST(SymbolTable, RemovalAndClosingRestoreOuterNames) {
  SymbolBench b;
  b.symbols->OpenScope();
  CSymbol* global = b.symbols->NewObj("x", kKindVariable, 1);
  b.symbols->OpenScope();
  b.symbols->NewObj("X", kKindVariable, 2);
  b.symbols->NewObj("y", kKindVariable, 3);
  // Removes the innermost x only, so the global one shows again.
  b.symbols->Remove("x");
  EXPECT_EQ(b.symbols->Find("x", false), global);
  CSymbol* again = b.symbols->NewObj("x", kKindVariable, 4);
  EXPECT_EQ(b.symbols->Find("x", false), again);
  b.symbols->CloseScope();
  EXPECT_EQ(b.symbols->Find("x", false), global);
  // Closing the scope drops y and the second x along with it.
  EXPECT_EQ(b.symbols->Find("y", false), b.symbols->Undefined());
  b.symbols->OpenScope();
  EXPECT_EQ(b.symbols->Find("y", false), b.symbols->Undefined());
  // A scope opened after one closed reuses level 1 and does not see the closed scope's names.
  EXPECT_EQ(b.symbols->NewObj("x", kKindVariable, 5)->level, 1);
  b.symbols->CloseScope();
  // With no inner x left, Remove takes the global one, and Find then gives the undefined symbol.
  b.symbols->Remove("x");
  EXPECT_EQ(b.symbols->Find("x", false), b.symbols->Undefined());
  EXPECT_EQ(b.errors.Count(), 0);
}

TEST(CodeGenerator, IndentsFourBlanksPerScopeLevel) {
  SymbolBench b;
  CCodeGenerator code;
  code.SetSymbolTable(b.symbols.get());
  // Levels -1 and 0 both give no indent; the indent is four blanks for each level above 0.
  code.EmitLine("before", true, 1);  // no scope open yet: level -1
  b.symbols->OpenScope();
  code.EmitLine("global", true, 2);
  b.symbols->OpenScope();
  b.symbols->OpenScope();
  // Each EmitText piece that asks for an indent gets its own, even in the middle of a line, as the
  // "        x        yz" result shows; the EmitLine that ends the line adds nothing when it asks
  // for none.
  code.EmitText("x", true);
  code.EmitText("y", true);
  code.EmitLine("z", false, 3);
  code.EmitLine("flat", false, 4);
  code.EmitLine("two", true, 5);
  // Seventeen more scopes bring the level to 19, and 19 times 4 is the 76 blanks expected.
  for (int i = 0; i < 17; ++i) b.symbols->OpenScope();
  code.EmitLine("deep", true, 6);
  ASSERT_EQ(code.Lines().size(), 6u);
  EXPECT_EQ(code.Lines()[0].text, "before");
  EXPECT_EQ(code.Lines()[1].text, "global");
  EXPECT_EQ(code.Lines()[2].text, "        x        yz");
  EXPECT_EQ(code.Lines()[3].text, "flat");
  EXPECT_EQ(code.Lines()[4].text, "        two");
  EXPECT_EQ(code.Lines()[5].text, std::string(76, ' ') + "deep");
}

// Lines of any length, indented or not, short ones between them filling
// blocks to their last byte: each arrives whole, held or streamed.
TEST(CodeGenerator, LinesLongerThanABlockArriveWhole) {
  SymbolBench b;
  b.symbols->OpenScope();
  b.symbols->OpenScope();
  std::string expected;
  std::string expectedMap;
  const auto emitAll = [&](CCodeGenerator& code) {
    expected.clear();
    expectedMap.clear();
    int line = 0;
    // Lengths just below, at and far above 65536, with short and empty lines between them, so
    // lines both fill a block exactly and cross its end.
    for (const std::size_t length : {std::size_t{65530}, std::size_t{1}, std::size_t{65536}, std::size_t{2},
                                     std::size_t{200000}, std::size_t{0}, std::size_t{3}}) {
      const std::string text(length, static_cast<char>('a' + line % 26));
      // Odd lines are indented by four blanks: after two OpenScope calls the level is 1.
      const bool indent = line % 2 == 1;
      code.EmitLine(text, indent, line + 10);
      expected += (indent ? std::string(4, ' ') : "") + text + "\r\n";
      ++line;
      // The record for C line n is source line n + 9 then n; the first line, emitted with source
      // 10, gives the record (10, 1).
      for (const int value : {line + 9, line}) {
        for (int i = 0; i < 4; ++i) expectedMap += static_cast<char>(value >> (8 * i));
      }
    }
  };
  Scratch scratch;
  CCodeGenerator held;
  held.SetSymbolTable(b.symbols.get());
  emitAll(held);
  ASSERT_TRUE(held.Write(scratch.Path("held.C"), scratch.Path("held.map")).ok);
  EXPECT_EQ(scratch.Read("held.C"), expected);
  EXPECT_EQ(scratch.Read("held.map"), expectedMap);

  CCodeGenerator streamed;
  streamed.SetSymbolTable(b.symbols.get());
  // The streamed generator must produce byte for byte what the held one wrote to held.C and
  // held.map.
  streamed.StreamTo(scratch.Path("p.C"), scratch.Path("p.map"));
  emitAll(streamed);
  ASSERT_TRUE(streamed.Write(scratch.Path("p.C"), scratch.Path("p.map")).ok);
  EXPECT_EQ(scratch.Read("p.C"), expected);
  EXPECT_EQ(scratch.Read("p.map"), expectedMap);
}

TEST(SymbolTable, PeripheralObjectsAloneKeepTheirText) {
  SymbolBench b;
  b.symbols->OpenScope();
  EXPECT_EQ(b.symbols->NewObj("servo", kKindPeripheral, 3, "SrvCtl")->text, "SrvCtl");
  // Only a peripheral keeps the text argument; a variable given the same text stores an empty one.
  EXPECT_EQ(b.symbols->NewObj("v", kKindVariable, 1, "SrvCtl")->text, "");
}

}  // namespace
}  // namespace brisbc
