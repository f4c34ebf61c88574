#include "ini_document.h"

#include <cerrno>

#include "platform/binio.h"
#include "platform/text.h"

namespace plat::ini::detail {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Far beyond any profile or INI text the system writes; a larger file is
// refused as unreadable, so a write never replaces it.
constexpr std::size_t kMostIniBytes = std::size_t{16} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void Classify(std::string_view content, Line& line) {
  std::string_view text = TrimBlanks(content);
  if (text.empty()) {
    line.kind = LineKind::Blank;
  } else if (text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::Other;
    } else {
      line.kind = LineKind::Section;
      line.name = TrimBlanks(text.substr(1, close - 1));
    }
  } else if (text.front() == ';') {
    line.kind = LineKind::Other;
  } else if (auto eq = text.find('='); eq != std::string_view::npos) {
    line.kind = LineKind::Key;
    line.name = TrimBlanks(text.substr(0, eq));
    line.value = TrimBlanks(text.substr(eq + 1));
  } else {
    line.kind = LineKind::Other;
  }
}

}  // namespace

LoadStatus Load(const std::string& file, Document& doc) {
  doc = Document{};
  if (!ReadTextFile(file, doc.bytes, kMostIniBytes)) {
    doc.bytes.clear();
    return (errno == ENOENT || errno == ENOTDIR) ? LoadStatus::Missing : LoadStatus::Unreadable;
  }
  Parse(doc);
  return LoadStatus::Loaded;
}

void Parse(Document& doc) {
  const std::string& b = doc.bytes;
  doc.lines.clear();
  doc.bodyStart = b.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // CR LF, LF and a lone CR all end a line.
  std::size_t pos = doc.bodyStart;
  while (pos < b.size()) {
    Line line;
    line.begin = pos;
    std::size_t stop = b.find_first_of("\r\n", pos);
    if (stop == std::string::npos) stop = b.size();
    line.contentEnd = stop;
    if (stop < b.size()) stop += (b[stop] == '\r' && stop + 1 < b.size() && b[stop + 1] == '\n') ? 2 : 1;
    line.end = stop;
    Classify(std::string_view(b).substr(line.begin, line.contentEnd - line.begin), line);
    doc.lines.push_back(std::move(line));
    pos = stop;
  }
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::size_t FindSection(const Document& doc, std::string_view section) {
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& line = doc.lines[i];
    if (line.kind == LineKind::Section && EqualsNoCase(line.name, section)) return i;
  }
  return kNone;
}

std::size_t SectionEnd(const Document& doc, std::size_t header) {
  std::size_t i = header + 1;
  while (i < doc.lines.size() && doc.lines[i].kind != LineKind::Section) ++i;
  return i;
}

std::size_t FindKey(const Document& doc, std::size_t header, std::string_view key) {
  const std::size_t end = SectionEnd(doc, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Line& line = doc.lines[i];
    if (line.kind == LineKind::Key && EqualsNoCase(line.name, key)) return i;
  }
  return kNone;
}

}  // namespace plat::ini::detail
