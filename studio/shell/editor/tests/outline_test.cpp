#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "editor_settings.h"
#include "editor_settings_text.h"
#include "outline_parser.h"

namespace editor {
namespace {

// Rule numbers of the settings text's outline blocks.
enum { kIf = 2, kThen = 3, kDo = 6, kFor = 7, kSelect = 8, kSub = 10, kFunction = 11, kIfDirective = 14, kUserBlock = 16 };

using Found = std::tuple<int, int, int>;  // rule, first line, last line

std::vector<Found> Blocks(const QString& text) {
  const EditorSettings s = ReadEditorSettings(BuildEditorSettingsText(Qt::magenta, Qt::darkGreen));
  std::vector<Found> found;
  for (const OutlineBlock& b : FindOutlineBlocks(text, s.outline, s.wordDelimiters)) {
    found.emplace_back(b.rule, b.startLine, b.endLine);
  }
  return found;
}

TEST(OutlineBlocks, FollowTheSettingsText) {
  const QString program =
      "' a comment that says If and For\n"  // 0
      "Sub Main()\n"                         // 1
      "  Dim i As Byte\n"                    // 2
      "  for i = 1 To 10\n"                  // 3
      "    If i = 5 Then\n"                  // 4
      "      x = \"End If\"\n"               // 5
      "    Else\n"                           // 6
      "      x = 2\n"                        // 7
      "    end if\n"                         // 8
      "  NEXT\n"                             // 9
      "  If a Then b = 1\n"                  // 10
      "END Sub\n"                            // 11
      "'{\n"                                 // 12
      "For the reader: If\n"                 // 13
      "}\n"                                  // 14
      "Do\n"                                 // 15
      "  Continue Do\n"                      // 16
      "Loop\n"                               // 17
      "#IF DEBUG\n"                          // 18
      "  x = 1\n"                            // 19
      "#END IF\n";                           // 20
  const std::vector<Found> want = {
      {kSub, 1, 11}, {kFor, 3, 9}, {kIf, 4, 5}, {kThen, 4, 5}, {kUserBlock, 12, 14}, {kDo, 15, 17},
      {kIfDirective, 18, 20},
  };
  EXPECT_EQ(Blocks(program), want);
}

TEST(OutlineBlocks, EdgeCases) {
  struct Case {
    const char* what;
    QString text;
    std::vector<Found> want;
  } cases[] = {
      {"one-line blocks are not outlined", "For i = 1 To 2 : Next\n", {}},
      {"a block that never ends is dropped", "Sub A()\n  x = 1\n", {}},
      {"an end inside a string does not count", "Function F()\n  s = \"END Function\"\nEND Function\n",
       {{kFunction, 0, 2}}},
      {"an escaped quote keeps the string open", "Function F()\n  s = \"a\\\" END Function\"\nEND Function\n",
       {{kFunction, 0, 2}}},
      {"parts of words are not keywords", "Subtotal = 1\nFormat = 2\nNext\n", {}},
      {"a stray end closes nothing", "End If\nSelect Case x\n  Case 1\nEnd Select\n", {{kSelect, 1, 3}}},
      {"an outer end drops unclosed inner blocks", "Sub A()\n  If x Then\n    y = 1\nEND Sub\n", {{kSub, 0, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Blocks(c.text), c.want) << c.what;
}

}  // namespace
}  // namespace editor
