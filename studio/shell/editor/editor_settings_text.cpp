/*
 * Builds the default editor settings text in the form that ReadEditorSettings parses. It holds the
 * delimiter options, a string colour block and a comment colour block (their colours come from the
 * caller), outline rules written from a fixed table, and hyperlink prefixes. Lines are collected
 * in a list and joined with CR LF, with one more CR LF after the last.
 */
#include "editor_settings_text.h"

#include <QStringList>

namespace editor {
namespace {

// One outline block of the table; each `endBefore` entry becomes its own EndBefore element.
struct OutlineRow {
  const char* start;
  QStringList endBefore;
  const char* end;
  const char* replace;
  bool allowNested;
  bool ignore;
};

// The two comment rows differ only in their end, a line feed or CR LF; both characters go raw into
// the element text.
const OutlineRow kOutlineRows[] = {
    {"'", {}, "\n", "Comment", false, false},
    {"'", {}, "\r\n", "Comment", false, false},
    {"If", {"Else", "Else If"}, "End If", "If ... Then ... End If", true, false},
    {"Then", {"Else"}, "End If", " Then ... End If", true, false},
    {"Elseif", {"Else"}, "End If ", "", true, false},
    {"Continue", {}, "\n", "", false, true},
    {"DO", {}, "LOOP", "Do ... Loop ...", true, false},
    {"For", {}, "Next", "For ... Next ...", true, false},
    {"Select Case", {}, "End Select", "Select Case ... End Select", true, false},
    {"While", {}, "END While", "While ... End While", true, false},
    {"Sub", {}, "END Sub", "Sub ... End Sub", true, false},
    {"Function", {}, "END Function", "Function ... End Function", true, false},
    {"Event", {}, "End Event", "Event ... End Event", false, false},
    {"Enum", {}, "End Enum", "Enum ... End Enum", true, false},
    {"#IF", {}, "#END IF", "#If ... Then ... #End If", true, false},
    {"#REGION", {}, "#END REGION", "#Region", true, false},
    {"'{", {}, "}", "{... User Comment block ...}", false, false},
};

const char* const kUrlPrefixes[] = {"http://", "ftp://",    "mailto:",     "news://", "file://",
                                    "telnet://", "gopher://", "prospero://", "wais://", "nntp://"};

QString Hex(const QColor& c) {
  // Two lowercase hex digits per channel: (255, 128, 0) gives "ff8000", the form HexColour reads
  // back.
  return QString::asprintf("%02x%02x%02x", c.red(), c.green(), c.blue());
}

// The capitals do not matter to the reader, because Flag compares case-insensitively.
QString TrueFalse(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

QString BuildEditorSettingsText(const QColor& stringColour, const QColor& commentColour) {
  QStringList lines;
  lines << "<SETTINGS>" << "<OPTIONS>";
  // DelimiterList turns \t and \n back into tab and line feed, and LT and GT back into angle
  // brackets.
  lines << R"(  <WordDelimeters>" \t\n,/?LTGT;:\"{[}]'~`^*()-+=!|"</WordDelimeters>)";
  lines << R"(  <SpecialDelimiters>"\n"</SpecialDelimiters>)";
  lines << R"(  <IntelliSenseChars>"."</IntelliSenseChars>)";
  lines << "</OPTIONS>";

  lines << "<COLOR_DATA>" << "\t<BLOCKS>" << "\t\t<BLOCK>";
  lines << "      <Start>\"</Start>" << "\t\t\t<End>\"</End>";
  lines << "<Color>" + Hex(stringColour) + "</Color>\t\t\t<WholeText>false</WholeText>";
  // The comment block has a Start but no End element, so its end reads back empty and the colour
  // runs to the line's end.
  lines << "\t\t</BLOCK>" << "\t\t<BLOCK>" << "\t\t<Start>'</Start>";
  lines << "<Color>" + Hex(commentColour) + "</Color>\t\t\t<WholeText>false</WholeText>";
  lines << "\t\t</BLOCK>" << "\t</BLOCKS>" << "</COLOR_DATA>";

  lines << "<OUTLINE_DATA>"
        << "<IgnoreOneLineBlocks>True</IgnoreOneLineBlocks>"
        << "<IncludeSpaceLines>True</IncludeSpaceLines>"
        << "<CaseSensitive>False</CaseSensitive>"
        << "<WholeWords>True</WholeWords>"
        << "<EscapeSequences>"
        << R"(<EscapeSequence>"</EscapeSequence>)"
        << R"(<EscapeSequence>\</EscapeSequence>)"
        << "</EscapeSequences>"
        << "<BLOCKS>";
  for (const OutlineRow& row : kOutlineRows) {
    lines << "<BLOCK>";
    // Values go in unescaped; `arg` inserts them exactly as they are in the table.
    lines << QStringLiteral("    <Start>%1</Start>").arg(QString::fromLatin1(row.start));
    for (const QString& before : row.endBefore) {
      lines << QStringLiteral("    <EndBefore>%1</EndBefore>").arg(before);
    }
    lines << QStringLiteral("    <End>%1</End>").arg(QString::fromLatin1(row.end));
    lines << QStringLiteral("    <ReplaceString>%1</ReplaceString>").arg(QString::fromLatin1(row.replace));
    lines << QStringLiteral("    <AllowNestedBlocks>%1</AllowNestedBlocks>").arg(TrueFalse(row.allowNested));
    lines << QStringLiteral("    <Ignore>%1</Ignore>").arg(TrueFalse(row.ignore));
    lines << "</BLOCK>";
  }
  lines << "</BLOCKS>" << "</OUTLINE_DATA>";

  lines << "<HYPERLINKS>"
        << "<EnableHyperlinkSupport>True</EnableHyperlinkSupport>"
        << "<HighlightWithColor>True</HighlightWithColor>"
        << "<URLPrefixes>";
  for (const char* prefix : kUrlPrefixes) {
    lines << QStringLiteral("<URLPrefix>%1</URLPrefix>").arg(QString::fromLatin1(prefix));
  }
  lines << "</URLPrefixes>" << "</HYPERLINKS>";
  lines << "</SETTINGS>";
  // The trailing CR LF ends the last line as well.
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace editor
