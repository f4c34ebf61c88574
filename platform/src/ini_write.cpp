// Writing INI files. A write edits the file's bytes in place: it changes,
// adds or removes only the lines it is about and keeps every other byte (blank
// lines, spacing, comments, LF-only line ends) as it was. New lines end in CR LF.
#include <cerrno>
#include <optional>

#include "ini_document.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "write_failure.h"

namespace plat::ini {

using namespace detail;

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A line end inside a name or value would let it add lines of its own.
bool IsOneLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

std::string_view LeadingTrimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

bool EndsWithLineEnd(const Document& doc) {
  return doc.bytes.size() == doc.bodyStart || doc.bytes.back() == '\n' || doc.bytes.back() == '\r';
}

// Loads the file for an edit; a file that exists but cannot be read is never
// treated as empty, or the write would replace its contents.
// A file that cannot be read is not written: the failure names it, so no
// earlier write's reason is shown for it.
bool LoadForEdit(const std::string& file, Document& doc, bool& existed) {
  const LoadStatus status = Load(file, doc);
  existed = status == LoadStatus::Loaded;
  if (status != LoadStatus::Unreadable) return true;
  plat::detail::BeginWrite();
  plat::detail::RefuseWrite(file, "cannot be read to change it", EIO);
  return false;
}

bool Store(const std::string& file, const Document& doc) {
  return WriteFileAtomic(file, std::string_view(doc.bytes));
}

void AddSection(Document& doc, std::string_view section, std::string_view key, std::string_view value) {
  std::string& b = doc.bytes;
  if (!EndsWithLineEnd(doc)) b += kLineEnd;
  b.append("[").append(section).append("]").append(kLineEnd);
  b.append(key).append("=").append(value).append(kLineEnd);
}

// A new key goes after the last non-blank line of its section, so blank lines
// that separate it from the next section stay between them.
void AddKey(Document& doc, std::size_t header, std::string_view key, std::string_view value) {
  std::size_t last = header;
  const std::size_t end = SectionEnd(doc, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (doc.lines[i].kind != LineKind::Blank) last = i;
  const Line& after = doc.lines[last];
  std::string text;
  if (after.end == after.contentEnd) text += kLineEnd;  // the file's last line had no line end
  text.append(key).append("=").append(value).append(kLineEnd);
  doc.bytes.insert(after.end, text);
}

// The key keeps the spelling it has in the file; its line end stays as it was.
void ReplaceValue(Document& doc, std::size_t index, std::string_view value) {
  const Line& line = doc.lines[index];
  std::string text = line.name + "=" + std::string(value);
  doc.bytes.replace(line.begin, line.contentEnd - line.begin, text);
}

void EraseLines(Document& doc, std::size_t first, std::size_t stop) {
  const std::size_t from = doc.lines[first].begin;
  const std::size_t to = stop < doc.lines.size() ? doc.lines[stop].begin : doc.bytes.size();
  doc.bytes.erase(from, to - from);
}

// Removes the key's line, or without a key the whole section from its header
// to the next one. What is not there counts as deleted.
bool Delete(const std::string& file, std::string_view section, std::optional<std::string_view> key) {
  section = TrimBlanks(section);
  if (section.empty()) return false;
  Document doc;
  bool existed = false;
  if (!LoadForEdit(file, doc, existed)) return false;
  // A delete in a missing file leaves an empty file, as the profile functions do.
  if (!existed) return WriteFileAtomic(file, std::string_view());
  const std::size_t header = FindSection(doc, section);
  if (header == kNone) return true;
  if (!key) {
    EraseLines(doc, header, SectionEnd(doc, header));
  } else if (const std::size_t line = FindKey(doc, header, *key); line != kNone) {
    EraseLines(doc, line, line + 1);
  } else {
    return true;
  }
  return Store(file, doc);
}

}  // namespace

namespace {

// One write on the loaded document; false for a name or value the file cannot hold.
bool Apply(Document& doc, std::string_view section, std::string_view key, std::string_view value,
           bool keepLeadingBlanks = false) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (!keepLeadingBlanks) value = LeadingTrimmed(value);
  if (section.empty() || key.empty() || !IsOneLine(section) || !IsOneLine(key) || !IsOneLine(value))
    return false;
  const std::size_t header = FindSection(doc, section);
  if (header == kNone) {
    AddSection(doc, section, key, value);
  } else if (const std::size_t line = FindKey(doc, header, key); line != kNone) {
    ReplaceValue(doc, line, value);
  } else {
    AddKey(doc, header, key, value);
  }
  Parse(doc);
  return true;
}

}  // namespace

bool WriteString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value) {
  const Entry entry{section, key, value};
  return WriteStrings(file, std::span(&entry, 1));
}

bool WriteStrings(const std::string& file, std::span<const Entry> entries, Start start) {
  Document doc;
  bool existed = false;
  if (!LoadForEdit(file, doc, existed)) return false;
  const std::string before = doc.bytes;
  if (start == Start::kEmpty) doc = Document{};
  for (const Entry& e : entries)
    if (!Apply(doc, e.section, e.key, e.value, e.keepLeadingBlanks)) {
      plat::detail::BeginWrite();
      plat::detail::RefuseWrite(file, "cannot hold a blank name, or a name or value of more than one line", EINVAL);
      return false;
    }
  if (existed && doc.bytes == before) return true;  // same values: leave the file untouched
  return Store(file, doc);
}

bool DeleteKey(const std::string& file, std::string_view section, std::string_view key) {
  key = TrimBlanks(key);
  if (key.empty()) return false;
  return Delete(file, section, key);
}

bool DeleteSection(const std::string& file, std::string_view section) {
  return Delete(file, section, std::nullopt);
}

}  // namespace plat::ini
