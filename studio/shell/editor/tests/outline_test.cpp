/*
 * Checks FindOutlineBlocks against the outline rules of the settings text. Each block is compared
 * by rule number and first and last line, on a whole program and on edge cases. Scanning the
 * control's UTF-8 bytes must give the same blocks as scanning the UTF-16 text, once byte offsets
 * are turned back into character offsets.
 */
#include <gtest/gtest.h>

#include <QByteArray>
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
  // The colours play no part in outlining; only the outline rules and the word delimiters are
  // used.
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

// The control's UTF-8 bytes give the blocks the wide text gives, offsets
// counted in bytes: characters of several bytes (and surrogate pairs in wide
// text) before, inside and next to block words; case folding beyond ASCII.
TEST(OutlineBlocks, Utf8BytesGiveTheBlocksOfTheWideText) {
  const EditorSettings s = ReadEditorSettings(BuildEditorSettingsText(Qt::magenta, Qt::darkGreen));
  OutlineRules caseSensitive = s.outline;
  // A copy, so the base rules stay case-insensitive for the other two settings.
  caseSensitive.caseSensitive = true;
  const struct {
    const char* what;
    // Held by reference; both rule sets it refers to outlive the array.
    const OutlineRules& rules;
    QString delimiters;
  } settings[] = {
      {"the settings text", s.outline, s.wordDelimiters},
      {"case-sensitive", caseSensitive, s.wordDelimiters},
      {"a delimiter beyond ASCII", s.outline, s.wordDelimiters + QStringLiteral("§")},
  };
  const QString texts[] = {
      // Names beyond ASCII, CRLF line ends, strings and a comment holding block words, no newline at the end.
      QStringLiteral("' Sub Größe: For … Next\r\nSub Größe(ä As Byte)\r\n  For é = 1 To 2\r\n"
                     "    s = \"Next ' End Sub\"\r\n  Next\r\nEnd Sub"),
      QStringLiteral("Sub A()\r\n  s = \"End Sub \\\" End Sub ü\"\r\n  If ß Then\r\n    x = 1\r\n  End If\r\nEnd Sub\r\n"),
      // Characters outside the basic plane glued to block words.
      QStringLiteral("Sub 😀()\n  If 😀 Then\n    y = 1\n  End If😀\nEnd Sub 😀\n😀Sub B()\n\nEnd Sub"),
      // Letters that fold to ASCII ones when case is ignored (long s, Kelvin sign).
      QStringLiteral("Sub A()\n  ſub B()\n  x\n  End ſub\n\u212Aeep = 1\nEnd Sub\n"),
      QStringLiteral("§Sub A()§\nx\n§End Sub§\nFunction Ǆ()\n  \"unclosed\nEND Function ǅ\n"),
  };
  bool anyBlock = false;
  for (const auto& setting : settings) {
    for (const QString& text : texts) {
      const QByteArray utf8 = text.toUtf8();
      // Turns a byte offset into a UTF-16 offset by decoding the bytes before it. In Größe, for
      // example, ö and ß each take two bytes but one UTF-16 unit, so each shifts later offsets by
      // one.
      const auto wide = [&](int byteOffset) { return static_cast<int>(QString::fromUtf8(utf8.left(byteOffset)).size()); };
      std::vector<std::tuple<int, int, int, int, int>> fromWide, fromBytes;
      for (const OutlineBlock& b : FindOutlineBlocks(QStringView(text), setting.rules, setting.delimiters)) {
        fromWide.emplace_back(b.rule, b.start, b.end, b.startLine, b.endLine);
      }
      for (const OutlineBlock& b : FindOutlineBlocks(QByteArrayView(utf8), setting.rules, setting.delimiters)) {
        // Start and end are converted before comparing, while rule and line numbers must match as
        // they are.
        fromBytes.emplace_back(b.rule, wide(b.start), wide(b.end), b.startLine, b.endLine);
      }
      EXPECT_EQ(fromBytes, fromWide) << setting.what << ": " << text.toStdString();
      anyBlock = anyBlock || !fromWide.empty();
    }
  }
  // Guards against a run in which every text gives no block in either scan, which would compare
  // equal without testing anything.
  EXPECT_TRUE(anyBlock);
}

}  // namespace
}  // namespace editor
