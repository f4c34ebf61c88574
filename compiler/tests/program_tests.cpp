// brisbc as the IDE and a shell start it: command text, texts on the
// debugger output, finished values, exit status and the files it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include <string>
#include <vector>

#include "command_line.h"
#include "compiler_process.h"

namespace brisbc_test {
namespace {

const std::string kSmall = "Sub Main()\r\nEnd Sub\r\n";
const std::string kSmallC = "void main() {\r\n}\r\n";

TEST(CommandLine, EarlyFailuresWriteNothingAndFinishWithOne) {
  struct Case {
    const char* command;
    std::string text;
  };
  Scratch s;
  const Case cases[] = {
      {"", "No source file!\n"},
      {"prog.brb", "No source file!\n"},
      {"/C=prog.C /MAP=prog.map", "No source file!\n"},
      {"/BAS=missing.brb", "Failed to open 'missing.brb'!\n"},
      {"/bas=\"missing.brb\"", "Failed to open '\"missing.brb\"'!\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = s.Run(c.command);
    EXPECT_EQ(r.err, Trace({c.text}, 1)) << c.command;
    EXPECT_EQ(r.exitCode, 1) << c.command;
    EXPECT_FALSE(s.Exists("missing.C"));
    EXPECT_FALSE(s.Exists("prog.C"));
  }
}

TEST(CommandLine, SwitchesInAnyCaseAndDefaultNames) {
  struct Case {
    const char* source;   // written into the scratch folder
    std::string command;  // relative names: brisbc runs in the scratch folder
    const char* cFile;
    const char* mapFile;
  };
  const Case cases[] = {
      {"x.brb", "/bas=x.brb /c=", "x.C", "x.map"},
      {"x.brb", "/Bas=x.brb /C=out.c /Map=out.m", "out.c", "out.m"},
      {"x.brb", "/MAP=m.bin /BAS=x.brb  ", "x.C", "m.bin"},
      {"x.brb", "/BAS=first.brb /BAS=x.brb", "x.C", "x.map"},
      {"x.brb", "/BAS=x.brb /unknown=1 /FLOAT=5", "x.C", "x.map"},
      {"two.dots.brb", "/BAS=two.dots.brb", "two.dots.C", "two.dots.map"},
      {"noext", "/BAS=noext", "noext.C", "noext.map"},
      // The last dot of the file name counts, not a dot of its folder.
      {"dir.old/prog", "/BAS=dir.old/prog", "dir.old/prog.C", "dir.old/prog.map"},
  };
  for (const Case& c : cases) {
    Scratch s;
    std::filesystem::create_directories(s.Path("dir.old"));
    s.Write(c.source, kSmall);
    const RunResult r = s.Run(c.command);
    EXPECT_EQ(r.err, Trace({}, 0)) << c.command;
    EXPECT_EQ(r.exitCode, 0) << c.command;
    EXPECT_EQ(s.Read(c.cFile), kSmallC) << c.command;
    EXPECT_EQ(s.Read(c.mapFile), MapBytes({{1, 1}, {2, 2}})) << c.command;
  }
}

TEST(CommandLine, SwitchValues) {
  struct Case {
    const char* text;
    std::uint32_t window;
    int floatSize;
    const char* source;
  };
  const Case cases[] = {
      {"/HIDE=0000abcd /BAS=x.brb", 0xabcd, 4, "x.brb"},
      {"/hide=00001234", 0x1234, 4, ""},
      {"/HIDE=zz", 0, 4, ""},
      {"/FLOAT=5", 0, 3, ""},
      {"/FLOAT=3", 0, 3, ""},
      {"/float=4", 0, 4, ""},
      {"/FLOAT=", 0, 4, ""},
      {"/FLOAT=abc", 0, 4, ""},
      {"/FLOAT=-4", 0, 3, ""},
      {"junk /BAS=a b.brb  /X", 0, 4, "a b.brb"},
      // A slash inside a value or inside quotes starts no switch.
      {"/BAS=/tmp/a/b.brb", 0, 4, "/tmp/a/b.brb"},
      {"/BAS=\"c /d.brb\"", 0, 4, "\"c /d.brb\""},
  };
  for (const Case& c : cases) {
    const brisbc::CommandLine cl = brisbc::ParseCommandLine(c.text);
    EXPECT_EQ(cl.window, c.window) << c.text;
    EXPECT_EQ(cl.floatSize, c.floatSize) << c.text;
    EXPECT_EQ(cl.sourcePath, c.source) << c.text;
  }
}

TEST(Program, EmptySourceReportsTheMissingMainAndWritesEmptyFiles) {
  Compiled c;
  Compile(c, "");
  EXPECT_EQ(c.run.err, Trace({ErrorLine(c.sourceUpper(), 0, "Main function is missing!")}, 1));
  EXPECT_EQ(c.run.exitCode, 1);
  EXPECT_TRUE(c.scratch.Exists("prog.C"));
  EXPECT_EQ(c.cText(), "");
  EXPECT_TRUE(c.scratch.Exists("prog.map"));
  EXPECT_EQ(c.map(), "");
}

TEST(Program, SmallProgramCompilesToItsCAndLineMap) {
  Compiled c;
  Compile(c, "\r\n\r\nsub main()\r\n\r\nEND SUB");
  EXPECT_EQ(c.run.err, Trace({}, 0));
  EXPECT_EQ(c.run.exitCode, 0);
  EXPECT_EQ(c.run.out, "");
  EXPECT_EQ(c.cText(), kSmallC);
  // Written by hand: records (3, 1) and (5, 2), little-endian.
  EXPECT_EQ(c.map(), std::string("\x03\0\0\0\x01\0\0\0\x05\0\0\0\x02\0\0\0", 16));
}

// A UTF-8 byte-order mark at the start of a source (some editors write one)
// is read past: whatever the first line holds, the compile is the one of the
// source without it.
TEST(Program, AByteOrderMarkAtTheStartIsReadPast) {
  const std::string kMark = "\xEF\xBB\xBF";
  const char* const sources[] = {
      "",
      "Sub Main()\r\nEnd Sub\r\n",
      "sub Bump(byref a as byte)\r\n  a = a + 1\r\nend sub\r\nSub Main()\r\n  Dim b As Byte\r\n  Bump(b)\r\nEnd Sub",
      "Function Twice(a As Word) As Word\r\n  Return a * 2\r\nEnd Function\r\nSub Main()\r\nEnd Sub",
      "Dim g As Word\r\nSub Main()\r\n  g = 1\r\nEnd Sub",
      "' a note\r\nSub Main()\r\nEnd Sub",
      "#define N 3\r\nSub Main()\r\n  Dim b As Byte\r\n  b = N\r\nEnd Sub",
  };
  // The error lines name each scratch folder's source: the same name for both.
  const auto errors = [](const Compiled& c) {
    std::string err = c.run.err;
    for (std::size_t at; (at = err.find(c.sourceUpper())) != std::string::npos;)
      err.replace(at, c.sourceUpper().size(), "prog.brb");
    return err;
  };
  for (const char* source : sources) {
    Compiled plain, marked;
    Compile(plain, source);
    Compile(marked, kMark + source);
    EXPECT_EQ(errors(marked), errors(plain)) << source;
    EXPECT_EQ(marked.run.out, plain.run.out) << source;
    EXPECT_EQ(marked.cText(), plain.cText()) << source;
    EXPECT_EQ(marked.map(), plain.map()) << source;
  }
}

TEST(Program, StatementEndsAndLineContinuation) {
  struct Case {
    const char* source;
    std::vector<std::pair<int, int>> map;
  };
  const Case cases[] = {
      {"Sub Main() : End Sub", {{1, 1}, {1, 2}}},
      {"Sub Main()\n\n\n\nEnd Sub\n\n\n", {{1, 1}, {5, 2}}},
      // A "_" before the line end continues on the next line that holds anything.
      {"Sub Main( _\r\n\r\n)\r\nEnd Sub\r\n", {{3, 1}, {4, 2}}},
      {"Sub Main( _ ' a comment\n)\nEnd Sub\n", {{2, 1}, {3, 2}}},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, k.source);
    EXPECT_EQ(c.run.err, Trace({}, 0)) << k.source;
    EXPECT_EQ(c.cText(), kSmallC) << k.source;
    std::vector<std::pair<std::int32_t, std::int32_t>> records(k.map.begin(), k.map.end());
    EXPECT_EQ(c.map(), MapBytes(records)) << k.source;
  }
}

TEST(Program, ErrorLinesAndTheErrorDistance) {
  struct Case {
    const char* source;
    std::vector<std::pair<int, std::string>> errors;  // line, text
  };
  const Case cases[] = {
      // Before a line feed the found part is left out; the lf names the next line.
      {"Sub Main(\nEnd Sub\n", {{2, "\")\" expected"}}},
      // A CR LF line end: the cr token still names its own line.
      {"Sub Main(\r\n)\r\nEnd Sub\r\n", {{1, "\")\" expected"}, {2, "invalid statement"}}},
      // Several errors at one token give one line.
      {"Sub Main(+)\nEnd Sub\n", {{1, "\")\" expected but '+' found"}}},
      // An error after the next consumed token is reported again.
      {"Sub Main() x\nEnd Sub\n", {{1, "syntax error"}, {1, "x is undeclared"}}},
      {"Sub Main()\nEnd Sub\n+ -\n", {{3, "EOF expected but '+' found"}}},
      // The word after the failed end starts a Function of its own.
      {"Sub Main()\nEnd Function\n",
       {{2, "\"sub\" expected but 'Function' found"}, {3, "Identifier expected"}, {3, "\"end\" expected but '' found"}}},
      {"Sub Main()\nEnd Sub\nSub Other()\nEnd Sub\nOther2()\nEnd Sub\n",
       {{5, "'sub' is missing!"}}},
      {"Sub Show()\nEnd Sub\n", {{3, "Main function is missing!"}}},
      {"Sub Main()\n\"open\nEnd Sub\n", {{2, "invalid statement"}}},
      {"Sub Main()\nEnd Sub\n\xff\n", {{3, "EOF expected but '\xff' found"}}},
      // The end of the file is found as two quotes with nothing between.
      {"Sub Main()", {{1, "\"end\" expected but '' found"}}},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, k.source);
    EXPECT_EQ(c.run.err, ErrorTrace(c, k.errors)) << k.source;
    EXPECT_EQ(c.run.exitCode, 1) << k.source;
    EXPECT_TRUE(c.scratch.Exists("prog.C")) << k.source;
    EXPECT_TRUE(c.scratch.Exists("prog.map")) << k.source;
  }
}

// The token before a "_" still names an error after the continuation has
// passed over more lines than the compiler reads ahead.
TEST(Program, AContinuationOverManyLinesKeepsTheTokenBeforeIt) {
  Compiled c;
  Compile(c, "Sub Main()\nDim x As Word\nx = 12 _\n" + std::string(20000, '\n') + "ab\nEnd Sub\n");
  EXPECT_EQ(c.run.err, ErrorTrace(c, {{3, "'12ab' is a preprocessing number but an invalid integer constant"}}));
}

TEST(Program, IdentifiersReachCLowerCasedOrEscaped) {
  struct Case {
    const char* source;
    const char* c;
    std::vector<std::pair<int, std::string>> errors;
  };
  const Case cases[] = {
      {"Sub Main()\nEnd Sub\nSub Static()\nEnd Sub\n", "void main() {\r\n}\r\nvoid _Static() {\r\n}\r\n", {}},
      {"Sub Main()\nEnd Sub\nSub Home()\nEnd Sub\n", "void main() {\r\n}\r\nvoid home() {\r\n}\r\n", {}},
      {"Sub Main()\nEnd Sub\nSub Struct()\nEnd Sub\n", "void main() {\r\n}\r\nvoid struct() {\r\n}\r\n",
       {{3, "'Struct' reserved word!"}}},
      {"Sub Main()\nEnd Sub\nSub _x()\nEnd Sub\n", "void main() {\r\n}\r\nvoid _x() {\r\n}\r\n",
       {{3, "_x : illegal identifier!"}}},
      {"Sub Main()\nEnd Sub\nSub abcdefghijabcdefghijabcdefghijkl()\nEnd Sub\n",
       "void main() {\r\n}\r\nvoid abcdefghijabcdefghijabcdefghijkl() {\r\n}\r\n", {{3, "too many characters!"}}},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, k.source);
    EXPECT_EQ(c.run.err, ErrorTrace(c, k.errors)) << k.source;
    EXPECT_EQ(c.cText(), k.c) << k.source;
  }
}

TEST(Program, FatalScannerStopsStillFinish) {
  Scratch s;
  s.Write("long.brb", "Sub Main()\n\"" + std::string(70000, 'a') + "\"\nEnd Sub\n");
  RunResult r = s.Run("/BAS=long.brb");
  EXPECT_EQ(r.out, "--- Too long token value\n");
  EXPECT_EQ(r.err, Trace({}, 1));
  EXPECT_EQ(r.exitCode, 1);

  // A folder passes the existence test but cannot be read as a source.
  std::filesystem::create_directories(s.Path("folder.brb"));
  r = s.Run("/BAS=folder.brb");
  EXPECT_EQ(r.out, "--- Cannot open file folder.brb\n");
  EXPECT_EQ(r.err, Trace({}, 1));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(s.Exists("folder.C"));
}

// A named pipe without a writer or a device is refused at once: the compile
// neither waits on the pipe nor reads the device without end.
TEST(Program, ASourceThatIsNoRegularFileIsRefusedAtOnce) {
  Scratch s;
  ASSERT_EQ(::mkfifo(s.Path("pipe.brb").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", s.Path("zero.brb"));
  for (const std::string name : {"pipe.brb", "zero.brb"}) {
    SCOPED_TRACE(name);
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = s.Run("/BAS=" + name);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(r.out, "--- Cannot open file " + name + "\n");
    EXPECT_EQ(r.err, Trace({}, 1));
    EXPECT_EQ(r.exitCode, 1) << "124: it was still reading when it was stopped";
  }
}

TEST(Program, OutputThatCannotBeCreatedFails) {
  Scratch s;
  s.Write("x.brb", kSmall);
  RunResult r = s.Run("/BAS=x.brb /C=nowhere/x.C");
  EXPECT_EQ(r.err, Trace({"Failed to create 'nowhere/x.C'! No such file or directory\n"}, 1));
  EXPECT_EQ(r.exitCode, 1);
  r = s.Run("/BAS=x.brb /MAP=nowhere/x.map");
  EXPECT_EQ(r.err, Trace({"Failed to create 'nowhere/x.map'! No such file or directory\n"}, 1));
  EXPECT_EQ(r.exitCode, 1);
  // Any name the file system takes is written, up to its longest; a longer one is refused as such.
  const std::string longest(255, 'c');
  r = s.Run("/BAS=x.brb /C=" + longest + " /MAP=" + std::string(254, 'm'));
  EXPECT_EQ(r.err, Trace({}, 0));
  EXPECT_TRUE(s.Exists(longest));
  const std::string tooLong(256, 'c');
  r = s.Run("/BAS=x.brb /C=" + tooLong);
  EXPECT_EQ(r.err, Trace({"Failed to create '" + tooLong + "'! The name is too long\n"}, 1));
}

TEST(Catalog, CallOrderOfOneCompileAndListsSavedDespiteErrors) {
  struct Case {
    const char* source;
    const char* calls;
  };
  const Case cases[] = {
      {"", "InitialGlobalList\nSaveRunTimeList\nFreeRunTimeEventList\n"},
      {"Sub Main()\nEnd Sub\nSub Show()\nEnd Sub\n",
       // A declared name is asked whether it is a System variable.
       "InitialGlobalList\nGetVariableDefine show\nWriteFunctionName void show()\nSaveRunTimeList\nFreeRunTimeEventList\n"},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, k.source, {"BRISBC_STANDIN_LOG=" + c.scratch.Path("calls.log")});
    EXPECT_EQ(c.scratch.Read("calls.log"), k.calls) << k.source;
  }
}

// The one message names the folder and the reason, here the catalog's EACCES.
TEST(Catalog, AListSaveThatFailedFailsTheCompile) {
  Compiled c;
  Compile(c, kSmall, {"BRISBC_STANDIN_SAVE_FAILS=1", "TMP=" + c.scratch.Dir()});
  EXPECT_EQ(c.run.err,
            Trace({"Failed to save the list files! '" + c.scratch.Dir() + "/': Permission denied\n"}, 1));
  EXPECT_EQ(c.run.exitCode, 1);
  EXPECT_EQ(c.cText(), kSmallC);
}


// Hostile sources end with one error at the offending line and no crash:
// nesting is bounded wherever the grammar recurses.
TEST(Program, DeepNestingEndsWithAnErrorAtItsLine) {
  const int n = 100000;
  auto repeat = [](const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  struct Case {
    const char* what;
    std::string source;
    int line;
  };
  const std::string head = "Dim a(10) As Integer\r\nSub Main()\r\nDim x As Integer\r\n";
  const Case cases[] = {
      {"groups", head + "x = " + repeat("(", n) + "1" + repeat(")", n) + "\r\nEnd Sub\r\n", 4},
      {"calls", head + "x = " + repeat("Abs(", n) + "1" + repeat(")", n) + "\r\nEnd Sub\r\n", 4},
      {"indices", head + "x = " + repeat("a(", n) + "1" + repeat(")", n) + "\r\nEnd Sub\r\n", 4},
      {"blocks", head + repeat("If x Then\r\n", n) + repeat("End If\r\n", n) + "End Sub\r\n", 259},
      {"initializers", "Dim e(2) As PersistentByte = " + repeat("{", n) + "1" + repeat("}", n) + "\r\n" +
                           "Sub Main()\r\nEnd Sub\r\n", 1},
  };
  for (const Case& c : cases) {
    Compiled compiled;
    Compile(compiled, c.source);
    EXPECT_EQ(compiled.run.exitCode, 1) << c.what;
    EXPECT_NE(compiled.run.err.find(ErrorLine(compiled.sourceUpper(), c.line, "nesting too deep (more than 256 levels)")),
              std::string::npos)
        << c.what << ": " << compiled.run.err.substr(0, 400);
  }
  // Just inside the bound compiles.
  Compiled inside;
  Compile(inside, head + "x = " + repeat("(", 200) + "1" + repeat(")", 200) + "\r\nEnd Sub\r\n");
  EXPECT_EQ(inside.run.exitCode, 0) << inside.run.err.substr(0, 400);
}

// Places without a name in a declaration report their errors and declare nothing.
TEST(Program, DeclarationsOfNothingDeclareNothing) {
  Compiled c;
  Compile(c, "Sub Main()\r\nDim , , s As Byte\r\ns = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(c.run.exitCode, 1);
  EXPECT_EQ(c.run.err, ErrorTrace(c, {{2, "Identifier expected but ',' found"}, {2, "Identifier expected but ',' found"}}));
}

}  // namespace
}  // namespace brisbc_test
