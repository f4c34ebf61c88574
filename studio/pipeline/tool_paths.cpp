/*
 * Checks names and paths before they reach the tools. The checks cover chip names, characters that
 * would break a tool's file or line, blanks that brisbc would misread, line limits measured in
 * UTF-8 bytes, and native paths that are not UTF-8. Each fault function returns an empty string
 * when it finds nothing, and otherwise a sentence about the first problem it finds.
 */
#include "tool_paths.h"

#include <QByteArrayView>

namespace studio {

bool IsChipFileName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    // ASCII only, so accented letters fail.
    const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
    if (!ok) return false;
  }
  return true;
}

bool IsToolFileText(const QString& path) {
  return !path.contains(u'"') && !path.contains(u'\r') && !path.contains(u'\n');
}

QString BrisbcValueFault(const QString& path) {
  // Starting at 1 means a '/' at index 0 is accepted. Example: "a /b" is a fault, "a/b" is not.
  for (qsizetype i = 1; i < path.size(); ++i)
    if (path[i] == u'/' && (path[i - 1] == u' ' || path[i - 1] == u'\t'))
      return QStringLiteral("a blank before a '/', where brisbc would start a new switch");
  if (path.endsWith(u' ') || path.endsWith(u'\t')) return QStringLiteral("a blank at its end, which brisbc would cut off");
  return {};
}

namespace {

// This is the UTF-8 byte length, not the number of characters: "é" counts 2.
qsizetype Bytes(const ToolLine& line) { return line.text.toUtf8().size(); }

// "<what><naming> would be <n> bytes long, and <reader> reads at most <limit>".
QString TooLong(const ToolLine& line, const char* naming) {
  return QStringLiteral("%1%2 would be %3 bytes long, and %4 reads at most %5")
      .arg(QString::fromLatin1(line.what), QString::fromLatin1(naming))
      .arg(Bytes(line))
      .arg(QString::fromLatin1(line.reader))
      .arg(line.limit);
}

}  // namespace

QString MakeFilePathFault(const QString& path, const std::vector<ToolLine>& lines) {
  if (!IsToolFileText(path)) return QStringLiteral("a double quote, CR or LF, which would end its name or its line");
  if (path.contains(QStringLiteral(" : "))) return QStringLiteral("\" : \", which the builder would read as a rule");
  // An empty path is checked only for the characters above, since every line contains the empty
  // string.
  if (path.isEmpty()) return {};
  for (const ToolLine& line : lines)
    if (Bytes(line) > line.limit && line.text.contains(path))
      return QStringLiteral("too many characters for the tools: ") + TooLong(line, " that names it");
  return {};
}

QString OverlongLineFault(const std::vector<ToolLine>& lines) {
  // The first overlong line is reported together with its full text.
  for (const ToolLine& line : lines)
    if (Bytes(line) > line.limit) return TooLong(line, "") + QStringLiteral(": ") + line.text;
  return {};
}

namespace {

bool IsUtf8(std::string_view bytes) {
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

QString ShownNative(std::string_view native) {
  QString shown;
  for (std::size_t at = 0; at < native.size();) {
    // The longest piece from here that is whole UTF-8, else one byte shown by its value.
    std::size_t end = at + 1;
    const auto lead = static_cast<unsigned char>(native[at]);
    // The sequence length comes from the lead byte (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
    // 4). A continuation byte or any other lead gives 0 and is shown escaped, e.g. 0xFF as "\xFF".
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // A sequence cut short by the end of the path, or not valid, is shown one escaped byte at a
    // time.
    if (length > 0 && at + length <= native.size() && IsUtf8(native.substr(at, length))) {
      end = at + length;
      shown += QString::fromUtf8(native.data() + at, static_cast<qsizetype>(length));
    } else {
      shown += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
    }
    at = end;
  }
  return shown;
}

}  // namespace

QString NativePathFault(std::string_view native) {
  if (IsUtf8(native)) return {};
  return QStringLiteral("The path %1 holds a byte that is no UTF-8, which the IDE cannot hand on to the tools.")
      .arg(ShownNative(native));
}

// A folder holding ';' is refused for a folder list.
bool IsFolderListText(const QString& folder) { return !folder.contains(u';'); }

}  // namespace studio
