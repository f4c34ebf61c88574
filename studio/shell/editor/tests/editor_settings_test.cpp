/*
 * Checks the editor settings text in both directions. BuildEditorSettingsText must produce a
 * hand-written text line for line, and ReadEditorSettings must turn that same hand-written text
 * into EditorSettings fields. The reader test reads the hand-written text, not the builder's
 * output, so a fault in the writer cannot hide a fault in the reader. The indexes used on
 * colourBlocks, outline.blocks and urlPrefixes follow the order in which their elements appear in
 * the text.
 */
#include <gtest/gtest.h>

#include "editor_settings.h"
#include "editor_settings_text.h"

namespace editor {
namespace {

// Written by hand, line by line, from the layout of the settings text.
QString ExpectedSettingsText() {
  // Each entry is one line without its line end. Tabs, spaces and uneven indentation are kept as
  // they are, because the text is compared exactly. The <End> entries of the first two outline
  // blocks hold a real LF and a real CRLF inside the C string. The two <Color> values are ff00ff
  // and 008000, the colours the writer test passes in.
  const char* lines[] = {
      "<SETTINGS>",
      "<OPTIONS>",
      "  <WordDelimeters>\" \\t\\n,/?LTGT;:\\\"{[}]'~`^*()-+=!|\"</WordDelimeters>",
      "  <SpecialDelimiters>\"\\n\"</SpecialDelimiters>",
      "  <IntelliSenseChars>\".\"</IntelliSenseChars>",
      "</OPTIONS>",
      "<COLOR_DATA>",
      "\t<BLOCKS>",
      "\t\t<BLOCK>",
      "      <Start>\"</Start>",
      "\t\t\t<End>\"</End>",
      "<Color>ff00ff</Color>\t\t\t<WholeText>false</WholeText>",
      "\t\t</BLOCK>",
      "\t\t<BLOCK>",
      "\t\t<Start>'</Start>",
      "<Color>008000</Color>\t\t\t<WholeText>false</WholeText>",
      "\t\t</BLOCK>",
      "\t</BLOCKS>",
      "</COLOR_DATA>",
      "<OUTLINE_DATA>",
      "<IgnoreOneLineBlocks>True</IgnoreOneLineBlocks>",
      "<IncludeSpaceLines>True</IncludeSpaceLines>",
      "<CaseSensitive>False</CaseSensitive>",
      "<WholeWords>True</WholeWords>",
      "<EscapeSequences>",
      "<EscapeSequence>\"</EscapeSequence>",
      "<EscapeSequence>\\</EscapeSequence>",
      "</EscapeSequences>",
      "<BLOCKS>",
      "<BLOCK>", "    <Start>'</Start>", "    <End>\n</End>", "    <ReplaceString>Comment</ReplaceString>",
      "    <AllowNestedBlocks>False</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>'</Start>", "    <End>\r\n</End>", "    <ReplaceString>Comment</ReplaceString>",
      "    <AllowNestedBlocks>False</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>If</Start>", "    <EndBefore>Else</EndBefore>", "    <EndBefore>Else If</EndBefore>",
      "    <End>End If</End>", "    <ReplaceString>If ... Then ... End If</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Then</Start>", "    <EndBefore>Else</EndBefore>", "    <End>End If</End>",
      "    <ReplaceString> Then ... End If</ReplaceString>", "    <AllowNestedBlocks>True</AllowNestedBlocks>",
      "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Elseif</Start>", "    <EndBefore>Else</EndBefore>", "    <End>End If </End>",
      "    <ReplaceString></ReplaceString>", "    <AllowNestedBlocks>True</AllowNestedBlocks>",
      "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Continue</Start>", "    <End>\n</End>", "    <ReplaceString></ReplaceString>",
      "    <AllowNestedBlocks>False</AllowNestedBlocks>", "    <Ignore>True</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>DO</Start>", "    <End>LOOP</End>", "    <ReplaceString>Do ... Loop ...</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>For</Start>", "    <End>Next</End>", "    <ReplaceString>For ... Next ...</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Select Case</Start>", "    <End>End Select</End>",
      "    <ReplaceString>Select Case ... End Select</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>While</Start>", "    <End>END While</End>",
      "    <ReplaceString>While ... End While</ReplaceString>", "    <AllowNestedBlocks>True</AllowNestedBlocks>",
      "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Sub</Start>", "    <End>END Sub</End>", "    <ReplaceString>Sub ... End Sub</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Function</Start>", "    <End>END Function</End>",
      "    <ReplaceString>Function ... End Function</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Event</Start>", "    <End>End Event</End>",
      "    <ReplaceString>Event ... End Event</ReplaceString>", "    <AllowNestedBlocks>False</AllowNestedBlocks>",
      "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>Enum</Start>", "    <End>End Enum</End>",
      "    <ReplaceString>Enum ... End Enum</ReplaceString>", "    <AllowNestedBlocks>True</AllowNestedBlocks>",
      "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>#IF</Start>", "    <End>#END IF</End>",
      "    <ReplaceString>#If ... Then ... #End If</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>#REGION</Start>", "    <End>#END REGION</End>", "    <ReplaceString>#Region</ReplaceString>",
      "    <AllowNestedBlocks>True</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "<BLOCK>", "    <Start>'{</Start>", "    <End>}</End>",
      "    <ReplaceString>{... User Comment block ...}</ReplaceString>",
      "    <AllowNestedBlocks>False</AllowNestedBlocks>", "    <Ignore>False</Ignore>", "</BLOCK>",
      "</BLOCKS>",
      "</OUTLINE_DATA>",
      "<HYPERLINKS>",
      "<EnableHyperlinkSupport>True</EnableHyperlinkSupport>",
      "<HighlightWithColor>True</HighlightWithColor>",
      "<URLPrefixes>",
      "<URLPrefix>http://</URLPrefix>", "<URLPrefix>ftp://</URLPrefix>", "<URLPrefix>mailto:</URLPrefix>",
      "<URLPrefix>news://</URLPrefix>", "<URLPrefix>file://</URLPrefix>", "<URLPrefix>telnet://</URLPrefix>",
      "<URLPrefix>gopher://</URLPrefix>", "<URLPrefix>prospero://</URLPrefix>", "<URLPrefix>wais://</URLPrefix>",
      "<URLPrefix>nntp://</URLPrefix>",
      "</URLPrefixes>",
      "</HYPERLINKS>",
      "</SETTINGS>",
  };
  QString text;
  // Every line gets CRLF, the last one too, so the text ends with CRLF and splitting it gives an
  // empty final entry, as the builder's output does.
  for (const char* line : lines) text += QString::fromLatin1(line) + "\r\n";
  return text;
}

TEST(EditorSettingsText, IsWrittenExactly) {
  const QString text = BuildEditorSettingsText(QColor(255, 0, 255), QColor(0, 128, 0));
  // Both texts are split on CRLF, so the <End> holding a real CRLF becomes two entries on each
  // side alike and still compares equal. The LF inside the other <End> stays within its entry.
  const QStringList got = text.split("\r\n");
  const QStringList want = ExpectedSettingsText().split("\r\n");
  // Checked first and fatally, so the loop below never indexes past the end of got.
  ASSERT_EQ(got.size(), want.size());
  // Converted to std::string so a mismatch prints as text, and the index names the failing line.
  for (int i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i;
}

TEST(EditorSettingsText, ColoursAreLowerCaseRedGreenBlue) {
  // Each channel becomes two lowercase hex digits with a leading zero: (0x12, 0xAB, 0xCD) gives
  // 12abcd and (1, 2, 3) gives 010203.
  const QString text = BuildEditorSettingsText(QColor(0x12, 0xAB, 0xCD), QColor(1, 2, 3));
  EXPECT_TRUE(text.contains("<Color>12abcd</Color>"));
  EXPECT_TRUE(text.contains("<Color>010203</Color>"));
}

TEST(EditorSettingsReader, ReadsWhatTheTextSays) {
  const EditorSettings s = ReadEditorSettings(ExpectedSettingsText());
  // The quotes around the value are dropped, the written \t and \n become a tab and a newline, and
  // LTGT becomes < and >. The backslash-quote pair stays as written.
  EXPECT_EQ(s.wordDelimiters, QString(" \t\n,/?<>;:\\\"{[}]'~`^*()-+=!|"));
  EXPECT_EQ(s.specialDelimiters, QString("\n"));
  EXPECT_EQ(s.intelliSenseChars, QString("."));

  ASSERT_EQ(s.colourBlocks.size(), 2);
  EXPECT_EQ(s.colourBlocks[0].start, "\"");
  EXPECT_EQ(s.colourBlocks[0].end, "\"");
  EXPECT_EQ(s.colourBlocks[0].colour, QColor(255, 0, 255));
  EXPECT_EQ(s.colourBlocks[1].start, "'");
  // The second colour block has no <End> element, which reads as an empty end.
  EXPECT_TRUE(s.colourBlocks[1].end.isEmpty());
  EXPECT_EQ(s.colourBlocks[1].colour, QColor(0, 128, 0));

  const OutlineRules& o = s.outline;
  EXPECT_TRUE(o.ignoreOneLineBlocks);
  EXPECT_FALSE(o.caseSensitive);
  EXPECT_TRUE(o.wholeWords);
  EXPECT_EQ(o.escapeSequences, QStringList({"\"", "\\"}));
  // Seventeen BLOCK elements, indexed in text order: 0 and 1 are the two apostrophe blocks, 2 If,
  // 4 Elseif, 5 Continue, 12 Event and 16 the '{ block.
  ASSERT_EQ(o.blocks.size(), 17);
  EXPECT_EQ(o.blocks[0].end, "\n");
  EXPECT_EQ(o.blocks[1].end, "\r\n");
  EXPECT_EQ(o.blocks[2].endBefore, QStringList({"Else", "Else If"}));
  // The trailing space written after End If is kept, and an empty ReplaceString reads as empty.
  EXPECT_EQ(o.blocks[4].end, "End If ");
  EXPECT_TRUE(o.blocks[4].replaceString.isEmpty());
  // Continue is the only block written with Ignore True, and Event is one of those written with
  // AllowNestedBlocks False.
  EXPECT_TRUE(o.blocks[5].ignore);
  EXPECT_FALSE(o.blocks[12].allowNested);
  EXPECT_EQ(o.blocks[16].start, "'{");
  EXPECT_EQ(o.blocks[16].replaceString, "{... User Comment block ...}");

  EXPECT_TRUE(s.hyperlinks);
  ASSERT_EQ(s.urlPrefixes.size(), 10);
  EXPECT_EQ(s.urlPrefixes.last(), "nntp://");
}

}  // namespace
}  // namespace editor
