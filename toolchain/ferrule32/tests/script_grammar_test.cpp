/*
 * Checks the builder's command-line parsing and the make-file grammar with tables of inputs. Each
 * row is run through the parser and compared field by field, and the input text is printed with
 * any mismatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_script.h"
#include "command_line.h"

namespace ferrule {
namespace {

TEST(BuilderCommandLine, SwitchesAndMakeFileName) {
  struct Case {
    const char* text;
    bool accepted;
    bool buildAll;
    int parent;  // -1: no "/HIDE="
    const char* makeFile;
  };
  // The rows show that All counts only as its own word, outside quotes, in exact case and anywhere
  // in the line. They also show that "/HIDE=" counts only at the start once All and leading blanks
  // are taken out, and that the make file is the text between the last two double quotes.
  const std::vector<Case> cases = {
      {"/HIDE=00001234 /All \"/tmp/p/x.mak\"", true, true, 0x1234, "/tmp/p/x.mak"},
      {" /HIDE=00001234 /All \"/tmp/p/x.mak\"", true, true, 0x1234, "/tmp/p/x.mak"},
      {"/HIDE=00001234 \"/tmp/p/x.mak\" /All", true, true, 0x1234, "/tmp/p/x.mak"},
      {"-All /HIDE=00001234 \"x.mak\"", true, true, 0x1234, "x.mak"},
      {"/HIDE=00001234 /all \"x.mak\"", true, false, 0x1234, "x.mak"},
      {"/HIDE=00001234 \"/home/All/x.mak\"", true, false, 0x1234, "/home/All/x.mak"},
      {"/HIDE=00001234 \"/All\"", true, false, 0x1234, "/All"},
      {"/HIDE=00001234 /Allx \"x.mak\"", true, false, 0x1234, "x.mak"},
      {"\"a\" \"b.mak\"", true, false, -1, "b.mak"},
      {"\"x.mak\" /HIDE=00001234", true, false, -1, "x.mak"},
      {"/HIDE= \"x.mak\"", false, false, -1, ""},
      {"/HIDE=00001234 x.mak", false, false, -1, ""},
      {"/HIDE=00001234 \"x.mak", false, false, -1, ""},
  };
  for (const Case& c : cases) {
    auto cmd = ParseBuilderCommandLine(c.text);
    // ASSERT ends the test at the first row that is accepted or rejected wrongly, since a rejected
    // row has no fields to compare.
    ASSERT_EQ(cmd.has_value(), c.accepted) << c.text;
    if (!cmd) continue;
    EXPECT_EQ(cmd->buildAll, c.buildAll) << c.text;
    EXPECT_EQ(cmd->parent.has_value() ? int(*cmd->parent) : -1, c.parent) << c.text;
    EXPECT_EQ(cmd->makeFile, c.makeFile) << c.text;
  }
}

TEST(BuildScriptGrammar, LineKinds) {
  EXPECT_EQ(ClassifyLine("# note : x"), LineKind::kComment);
  EXPECT_EQ(ClassifyLine(":CheckBreak"), LineKind::kControl);
  EXPECT_EQ(ClassifyLine("/tmp/a.obj : \"/tmp/a.c\""), LineKind::kRule);
  // Without a blank before the colon the mark is absent, so the line is a command.
  EXPECT_EQ(ClassifyLine("/tmp/a.obj: \"/tmp/a.c\""), LineKind::kCommand);
  EXPECT_EQ(ClassifyLine(""), LineKind::kCommand);

  EXPECT_TRUE(IsCheckBreak(":CheckBreak"));
  EXPECT_TRUE(IsCheckBreak(":checkbreak"));
  EXPECT_TRUE(IsCheckBreak(":CHECKBREAKwhatever"));
  EXPECT_FALSE(IsCheckBreak(":Check"));
  // The blank after the colon shifts the ten compared letters.
  EXPECT_FALSE(IsCheckBreak(": CheckBreak"));

  EXPECT_EQ(RuleTarget(" \t/tmp/a b.tsk \t : \"x\""), "/tmp/a b.tsk");
  // The target keeps its quotes.
  EXPECT_EQ(RuleTarget("\"/tmp/a.obj\" : \"x\""), "\"/tmp/a.obj\"");
}

TEST(BuildScriptGrammar, DependencyLists) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
    bool continues;
  };
  // The rows cover tabs dropped inside quotes, a slash kept inside a name or after unquoted text,
  // unquoted text joined to the next name, and an unclosed quote whose name is lost.
  const std::vector<Case> cases = {
      {"\"/tmp/a.c\"", {"/tmp/a.c"}, false},
      {"\"a\" \"b c\"  \"d\"", {"a", "b c", "d"}, false},
      {"\"a\t\"\t\"b\"", {"a", "b"}, false},
      {" /", {}, true},
      {"/", {}, true},
      {"\"a\" / \"ignored\"", {"a"}, true},
      {"\"a\"\t/", {"a"}, true},
      {"\"/p/x/y.c\" \"b/c\"", {"/p/x/y.c", "b/c"}, false},
      {"x/y\"z\"", {"x/yz"}, false},
      {"pre\"fix\"", {"prefix"}, false},
      {"\"open", {}, false},
      {"\"a\" \"open /", {"a"}, false},
      {"\"a\" \"open\" /\"b\"", {"a", "open"}, true},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(ParseDependencyText(c.text, names), c.continues) << c.text;
    EXPECT_EQ(names, c.names) << c.text;
  }
}

}  // namespace
}  // namespace ferrule
