// The reader of the editor settings text. The text is tag-structured but not
// strict XML (element texts are taken raw, line feeds included), so it gets a
// small reader of its own.
#include "editor_settings.h"

namespace editor {
namespace {

// The raw contents of every <tag>...</tag> in `text`, in order.
QStringList Elements(const QString& text, const QString& tag) {
  QStringList found;
  const QString open = "<" + tag + ">";
  const QString close = "</" + tag + ">";
  qsizetype from = 0;
  // Each search resumes after the close tag, so same-named tags do not nest: "<B>1</B><B>2</B>"
  // gives "1" then "2". An open tag with no close tag ends the scan.
  while (true) {
    const qsizetype a = text.indexOf(open, from);
    if (a < 0) break;
    const qsizetype b = text.indexOf(close, a + open.size());
    if (b < 0) break;
    // The contents are kept exactly, whitespace and line feeds included.
    found << text.mid(a + open.size(), b - a - open.size());
    from = b + close.size();
  }
  return found;
}

QString Element(const QString& text, const QString& tag) {
  const QStringList all = Elements(text, tag);
  // Empty when the tag is absent.
  return all.isEmpty() ? QString() : all.first();
}

bool Flag(const QString& text, const QString& tag, bool fallback) {
  const QStringList all = Elements(text, tag);
  if (all.isEmpty()) return fallback;
  // A present value gives true only for "true" in any case, surrounding blanks ignored; any other
  // present value gives false, not the fallback.
  return all.first().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A quoted delimiter list: the quotes go, \t and \n become tab and line feed,
// LT and GT become the angle brackets.
QString DelimiterList(QString value) {
  value = value.trimmed();
  // Quotes are removed only when both ends have one.
  if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
  value.replace(QLatin1String("\\t"), QLatin1String("\t"));
  value.replace(QLatin1String("\\n"), QLatin1String("\n"));
  // Every "LT" and "GT" becomes a bracket, so those letter pairs can never be delimiters
  // themselves.
  value.replace(QLatin1String("LT"), QLatin1String("<"));
  value.replace(QLatin1String("GT"), QLatin1String(">"));
  return value;
}

QColor HexColour(const QString& text) {
  bool ok = false;
  // Example: "ff8000" gives red 255, green 128, blue 0; text that is not hex gives an invalid
  // colour.
  const uint rgb = text.trimmed().toUInt(&ok, 16);
  return ok ? QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) : QColor();
}

}  // namespace

EditorSettings ReadEditorSettings(const QString& text) {
  EditorSettings settings;
  // Each section is searched only within its parent's text, so a tag placed outside its section is
  // not read.
  const QString options = Element(text, "OPTIONS");
  settings.wordDelimiters = DelimiterList(Element(options, "WordDelimeters"));
  settings.specialDelimiters = DelimiterList(Element(options, "SpecialDelimiters"));
  settings.intelliSenseChars = DelimiterList(Element(options, "IntelliSenseChars"));

  // BLOCK elements are taken from anywhere inside COLOR_DATA; a BLOCKS wrapper is not required.
  for (const QString& block : Elements(Element(text, "COLOR_DATA"), "BLOCK")) {
    ColourBlock colour;
    colour.start = Element(block, "Start");
    colour.end = Element(block, "End");
    colour.colour = HexColour(Element(block, "Color"));
    colour.wholeText = Flag(block, "WholeText", false);
    settings.colourBlocks << colour;
  }

  const QString outline = Element(text, "OUTLINE_DATA");
  OutlineRules& rules = settings.outline;
  rules.ignoreOneLineBlocks = Flag(outline, "IgnoreOneLineBlocks", false);
  rules.includeSpaceLines = Flag(outline, "IncludeSpaceLines", false);
  rules.caseSensitive = Flag(outline, "CaseSensitive", true);
  rules.wholeWords = Flag(outline, "WholeWords", false);
  rules.escapeSequences = Elements(Element(outline, "EscapeSequences"), "EscapeSequence");
  for (const QString& block : Elements(Element(outline, "BLOCKS"), "BLOCK")) {
    OutlineBlockRule rule;
    rule.start = Element(block, "Start");
    // Every EndBefore is kept, in order.
    rule.endBefore = Elements(block, "EndBefore");
    rule.end = Element(block, "End");
    rule.replaceString = Element(block, "ReplaceString");
    rule.allowNested = Flag(block, "AllowNestedBlocks", true);
    rule.ignore = Flag(block, "Ignore", false);
    rules.blocks << rule;
  }

  const QString links = Element(text, "HYPERLINKS");
  settings.hyperlinks = Flag(links, "EnableHyperlinkSupport", false);
  settings.highlightHyperlinks = Flag(links, "HighlightWithColor", false);
  settings.urlPrefixes = Elements(Element(links, "URLPrefixes"), "URLPrefix");
  return settings;
}

}  // namespace editor
