// Top-level C definitions and the errors the compiler gives for what it cannot take.
#include <gtest/gtest.h>

#include "c_source.h"

namespace crucible {
namespace {

// A function reads as "name() first-last" and any other definition as "name size", each with
// "static " in front when it is static.
std::string Describe(const CDefinition& d) {
  if (d.kind == CDefinition::kFunction)
    return (d.isStatic ? "static " : "") + d.name + "() " + std::to_string(d.firstLine) + "-" +
           std::to_string(d.lastLine);
  return (d.isStatic ? "static " : "") + d.name + " " + std::to_string(d.size);
}

std::vector<std::string> Definitions(const std::string& text) {
  const CSource source = ReadCSource(text);
  // gtest builds the message only when the expectation fails, so `error` is dereferenced only when
  // it is set.
  EXPECT_FALSE(source.error) << source.error->line << ": " << source.error->text;
  std::vector<std::string> out;
  for (const CDefinition& d : source.definitions) out.push_back(Describe(d));
  return out;
}

TEST(CSource, FunctionsAndGlobalsAreFoundWithTheirLinesAndSizes) {
  const std::string text =
      "#include <vk58.h>\r\n"
      "#define N 4\r\n"
      "enum {\r\n A,\r\n B\r\n};\r\n"
      "typedef unsigned char byte_t;\r\n"
      "// int commented;\r\n"
      "/* void hidden() {\r\n} */\r\n"
      "unsigned char flag, table[3][2] = {{1, 2}, {3, 4}, {5, 6}};\r\n"
      "long total;\r\nunsigned int *cursor;\r\nfloat ratio = 1.5;\r\n"
      "extern short outside;\r\n"
      "void blink(unsigned char times);\r\n"
      "static short count;\r\n"
      "void main()\r\n{\r\n  if (flag) { blink(\"}\"[0]); }\r\n}\r\n"
      "static void blink(unsigned char times) {\r\n}\r\n";
  EXPECT_EQ(Definitions(text), (std::vector<std::string>{"flag 1", "table 6", "total 4", "cursor 2", "ratio 4",
                                                         "static count 2", "main() 18-21", "static blink() 22-23"}));
}

// "_Static" is taken as an ordinary function name next to main.
TEST(CSource, WhatTheBasicCompilerWritesIsTaken) {
  EXPECT_EQ(Definitions("void main() {\r\n}\r\nvoid _Static() {\r\n}\r\n"),
            (std::vector<std::string>{"main() 1-2", "_Static() 3-4"}));
}

TEST(CSource, ErrorsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"int a;\n#error stop here\nint b;\n", 2, "#error stop here"},
      {"void f() {\n  #  error inside\n}\n", 2, "#  error inside"},
      {"int a;\nx = 1;\n", 2, "unsupported syntax 'x'"},
      {"struct point { int x; } p;\n", 1, "unsupported syntax 'struct'"},
      {"int a[];\n", 1, "unsupported syntax ']'"},
      {"void f() {\n  if (1) {\n}\n", 3, "unexpected end of file"},
      {"int a\nint b;\n", 2, "unsupported syntax 'int'"},
      {"void v;\n", 1, "'v' has no size"},
  };
  for (const Case& c : cases) {
    const CSource source = ReadCSource(c.text);
    ASSERT_TRUE(source.error) << c.text;
    EXPECT_EQ(source.error->line, c.line) << c.text;
    EXPECT_EQ(source.error->text, c.message) << c.text;
    EXPECT_TRUE(source.definitions.empty()) << c.text;
  }
}

// "#errorless", a macro whose name begins with "error" and an "#error" inside a block comment
// raise no error. "a 2" shows that int takes 2 bytes.
TEST(CSource, DirectivesThatOnlyLookLikeErrorPass) {
  EXPECT_EQ(Definitions("#define errorcount 3\n#errorless\n/*\n#error in a comment\n*/\nint a;\n"),
            (std::vector<std::string>{"a 2"}));
}

}  // namespace
}  // namespace crucible
