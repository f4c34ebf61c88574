/*
 * Turns INI bytes into a Document and back, and edits a Document so it matches what parsing the
 * edited bytes would give. Parse cuts the input at CR LF, LF or a lone CR. Append files each line,
 * with its own bytes and line end, into the preamble, a section's lines or its trailing blanks,
 * and the case-folded indexes keep the first section or key of each name. Bytes joins the lines
 * back in order, so an unedited document gives back its input byte for byte. Edits that shift
 * indexes or regroup lines call Reparse.
 */
#include "ini_document.h"

#include <cerrno>

#include "platform/binio.h"
#include "platform/text.h"

namespace plat::ini::detail {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// Far beyond any profile or INI text the system writes; a larger file is
// refused as unreadable, so a write never replaces it.
constexpr std::size_t kMostIniBytes = std::size_t{16} << 20;

thread_local std::size_t t_lineVisits = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void Classify(Line& line) {
  const std::string_view all(line.bytes);
  // Names and values are kept as offsets into bytes rather than views, so they stay right when the
  // Line is moved or its string reallocates.
  const auto place = [&](std::string_view part) { return static_cast<std::uint32_t>(part.data() - all.data()); };
  const auto size = [](std::string_view part) { return static_cast<std::uint32_t>(part.size()); };
  const std::string_view text = TrimBlanks(all.substr(0, line.contentSize));
  line.nameAt = line.nameSize = line.valueAt = line.valueSize = 0;
  if (text.empty()) {
    line.kind = LineKind::Blank;
  } else if (text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::Other;
    } else {
      line.kind = LineKind::Section;
      // Example: in "[ Main ] x" close is 7, so " Main " trims to a name at offset 2 of size 4;
      // "[]" gives a section with an empty name.
      const std::string_view name = TrimBlanks(text.substr(1, close - 1));
      line.nameAt = place(name);
      line.nameSize = size(name);
    }
  } else if (text.front() == ';') {
    line.kind = LineKind::Other;
  } else if (auto eq = text.find('='); eq != std::string_view::npos) {
    line.kind = LineKind::Key;
    const std::string_view name = TrimBlanks(text.substr(0, eq));
    const std::string_view value = TrimBlanks(text.substr(eq + 1));
    line.nameAt = place(name);
    line.nameSize = size(name);
    line.valueAt = place(value);
    line.valueSize = size(value);
  } else {
    line.kind = LineKind::Other;
  }
}

Line MakeLine(std::string bytes, std::size_t contentSize) {
  Line line;
  line.bytes = std::move(bytes);
  line.contentSize = static_cast<std::uint32_t>(contentSize);
  Classify(line);
  return line;
}

// A line a write adds, "<name>=<value>" or "[<name>]": it ends in CR LF.
Line NewLine(std::string_view open, std::string_view name, std::string_view close, std::string_view value = {}) {
  std::string text;
  text.reserve(open.size() + name.size() + close.size() + value.size() + kLineEnd.size());
  text.append(open).append(name).append(close).append(value);
  const std::size_t contentSize = text.size();
  text += kLineEnd;
  return MakeLine(std::move(text), contentSize);
}

// Puts a line that is not blank after the section's last such line.
void PutLine(Section& section, Line line) {
  // try_emplace keeps the first index, so a later key of the same name in any case is stored but
  // never found.
  if (line.kind == LineKind::Key) section.keys.try_emplace(std::string(line.Name()), section.lines.size());
  section.lines.push_back(std::move(line));
}

// Appends a line at the end of the document, where a parse puts the next one.
void Append(Document& doc, Line line) {
  ++t_lineVisits;
  if (line.kind == LineKind::Section) {
    doc.sectionIndex.try_emplace(std::string(line.Name()), doc.sections.size());
    doc.sections.push_back(Section{std::move(line), {}, {}, {}});
    return;
  }
  if (doc.sections.empty()) {
    doc.preamble.push_back(std::move(line));
    return;
  }
  Section& section = doc.sections.back();
  // Blanks wait in trailing until a line that is not blank comes, so lines ends at the section's
  // last line that is not blank.
  if (line.kind == LineKind::Blank) {
    section.trailing.push_back(std::move(line));
    return;
  }
  // The blank lines before it are inside the section now.
  for (Line& blank : section.trailing) section.lines.push_back(std::move(blank));
  section.trailing.clear();
  PutLine(section, std::move(line));
}

Line* LastLine(Document& doc) {
  if (doc.sections.empty()) return doc.preamble.empty() ? nullptr : &doc.preamble.back();
  Section& last = doc.sections.back();
  if (!last.trailing.empty()) return &last.trailing.back();
  return last.lines.empty() ? &last.header : &last.lines.back();
}

// For the rare edit that moves the lines' grouping: the bytes it left, parsed again.
void Reparse(Document& doc) { Parse(Bytes(doc), doc); }

}  // namespace

std::size_t NoCaseHash::operator()(std::string_view name) const {
  // 64-bit FNV-1a over the bytes with ASCII letters lowered, so "Key" and "KEY" hash alike.
  std::size_t hash = 14695981039346656037ull;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(Folded(c))) * 1099511628211ull;
  return hash;
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }

LoadStatus ReadBytes(const std::string& file, std::string& bytes) {
  // A missing file or a missing folder on the path counts as Missing; any other errno counts as
  // Unreadable.
  if (ReadTextFile(file, bytes, kMostIniBytes)) return LoadStatus::Loaded;
  bytes.clear();
  return (errno == ENOENT || errno == ENOTDIR) ? LoadStatus::Missing : LoadStatus::Unreadable;
}

LoadStatus Load(const std::string& file, Document& doc, std::string* bytes) {
  doc = Document{};
  std::string read;
  const LoadStatus status = ReadBytes(file, read);
  // After a failed read the bytes are empty, so doc comes out empty whatever the status.
  Parse(read, doc);
  if (bytes) *bytes = std::move(read);
  return status;
}

void Parse(std::string_view b, Document& doc) {
  doc = Document{};
  std::size_t pos = 0;
  if (b.starts_with(kByteOrderMark)) {
    doc.byteOrderMark = true;
    pos = kByteOrderMark.size();
  }
  // CR LF, LF and a lone CR all end a line.
  while (pos < b.size()) {
    std::size_t stop = b.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = b.size();
    const std::size_t contentEnd = stop;
    // Example: "a\r\nb\rc" gives "a\r\n" and "b\r", each with content size 1, then "c" with no
    // line end, for which HasLineEnd is false.
    if (stop < b.size()) stop += (b[stop] == '\r' && stop + 1 < b.size() && b[stop + 1] == '\n') ? 2 : 1;
    Append(doc, MakeLine(std::string(b.substr(pos, stop - pos)), contentEnd - pos));
    pos = stop;
  }
}

std::string Bytes(const Document& doc) {
  std::size_t size = doc.byteOrderMark ? kByteOrderMark.size() : 0;
  const auto measure = [&](const std::vector<Line>& lines) {
    for (const Line& line : lines) size += line.bytes.size();
  };
  measure(doc.preamble);
  for (const Section& section : doc.sections) {
    size += section.header.bytes.size();
    measure(section.lines);
    measure(section.trailing);
  }
  std::string out;
  out.reserve(size);
  if (doc.byteOrderMark) out += kByteOrderMark;
  const auto add = [&](const std::vector<Line>& lines) {
    for (const Line& line : lines) out += line.bytes;
    t_lineVisits += lines.size();
  };
  add(doc.preamble);
  for (const Section& section : doc.sections) {
    out += section.header.bytes;
    ++t_lineVisits;
    add(section.lines);
    add(section.trailing);
  }
  return out;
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
  // Needs two characters with the same quote at both ends: a lone quote, or 'x" with mixed quotes,
  // stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::size_t FindSection(const Document& doc, std::string_view section) {
  const auto found = doc.sectionIndex.find(section);
  return found == doc.sectionIndex.end() ? kNone : found->second;
}

std::size_t FindKey(const Section& section, std::string_view key) {
  const auto found = section.keys.find(key);
  return found == section.keys.end() ? kNone : found->second;
}

void AddSection(Document& doc, std::string_view section, std::string_view key, std::string_view value) {
  // Adding CR LF to a last line without one keeps the new header from joining that line;
  // contentSize is unchanged, so HasLineEnd turns true.
  if (Line* last = LastLine(doc); last && !last->HasLineEnd()) last->bytes += kLineEnd;
  Append(doc, NewLine("[", section, "]"));
  AddKey(doc, doc.sections.size() - 1, key, value);
}

void AddKey(Document& doc, std::size_t section, std::string_view key, std::string_view value) {
  Section& s = doc.sections[section];
  // Without a line end, that line was the file's last.
  if (Line& after = s.lines.empty() ? s.header : s.lines.back(); !after.HasLineEnd()) after.bytes += kLineEnd;
  // The key goes before the section's trailing blanks, which stay ahead of the next header. A key
  // "[x]" makes "[x]=v", which reads as a header named x.
  Line line = NewLine({}, key, "=", value);
  if (line.kind == LineKind::Section) {
    // A key spelled as a header starts a section of its own in the file.
    s.lines.push_back(std::move(line));
    Reparse(doc);
    return;
  }
  PutLine(s, std::move(line));
}

void ReplaceValue(Document& doc, std::size_t section, std::size_t index, std::string_view value) {
  Line& line = doc.sections[section].lines[index];
  // The same name again: the line stays the key it was, under the same index.
  std::string text = std::string(line.Name()) + "=" + std::string(value);
  line.bytes.replace(0, line.contentSize, text);
  line.contentSize = static_cast<std::uint32_t>(text.size());
  // Text starting with '[' never classifies as a key, so the rebuilt line is again a key of the
  // same name.
  Classify(line);
}

void EraseKey(Document& doc, std::size_t section, std::size_t line) {
  std::vector<Line>& lines = doc.sections[section].lines;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
  // Reparse renumbers the later keys, lets a later key of the same name be found, and moves blank
  // lines left at the end into trailing.
  Reparse(doc);
}

void EraseSection(Document& doc, std::size_t section) {
  doc.sections.erase(doc.sections.begin() + static_cast<std::ptrdiff_t>(section));
  // Reparse renumbers the sections after it and lets a later section of the same name be found.
  Reparse(doc);
}

std::size_t LineVisits() { return t_lineVisits; }

}  // namespace plat::ini::detail
