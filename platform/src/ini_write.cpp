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

// A line end inside a name or value would let it add lines of its own.
bool IsOneLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

std::string_view LeadingTrimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Loads the file for an edit, with its bytes as read; a file that exists but
// cannot be read is never treated as empty, or the edit would replace its contents.
// A file that cannot be read is not written: the failure names it, so no
// earlier write's reason is shown for it.
bool LoadForEdit(const std::string& file, Document& doc, std::string& bytes, bool& existed) {
  const LoadStatus status = Load(file, doc, &bytes);
  existed = status == LoadStatus::Loaded;
  if (status != LoadStatus::Unreadable) return true;
  plat::detail::BeginWrite();
  plat::detail::RefuseWrite(file, "cannot be read to change it", EIO);
  return false;
}

bool Store(const std::string& file, const Document& doc) {
  return WriteFileAtomic(file, std::string_view(Bytes(doc)));
}

// Removes the key's line, or without a key the whole section from its header
// to the next one. What is not there counts as deleted.
bool Delete(const std::string& file, std::string_view section, std::optional<std::string_view> key) {
  section = TrimBlanks(section);
  if (section.empty()) return false;
  Document doc;
  std::string bytes;
  bool existed = false;
  if (!LoadForEdit(file, doc, bytes, existed)) return false;
  // A delete in a missing file leaves an empty file, as the profile functions do.
  if (!existed) return WriteFileAtomic(file, std::string_view());
  const std::size_t s = FindSection(doc, section);
  if (s == kNone) return true;
  if (!key) {
    EraseSection(doc, s);
  } else if (const std::size_t line = FindKey(doc.sections[s], *key); line != kNone) {
    EraseKey(doc, s, line);
  } else {
    return true;
  }
  return Store(file, doc);
}

// One write on the loaded document; false for a name or value the file cannot hold.
bool Apply(Document& doc, std::string_view section, std::string_view key, std::string_view value,
           bool keepLeadingBlanks = false) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (!keepLeadingBlanks) value = LeadingTrimmed(value);
  if (section.empty() || key.empty() || !IsOneLine(section) || !IsOneLine(key) || !IsOneLine(value))
    return false;
  const std::size_t s = FindSection(doc, section);
  if (s == kNone) {
    AddSection(doc, section, key, value);
  } else if (const std::size_t line = FindKey(doc.sections[s], key); line != kNone) {
    ReplaceValue(doc, s, line, value);
  } else {
    AddKey(doc, s, key, value);
  }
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
  std::string before;
  bool existed = false;
  // A whole replacement needs nothing of the old file, so it never reads it:
  // one that cannot be read (too large, say) is replaced like any other.
  if (start == Start::kFile && !LoadForEdit(file, doc, before, existed)) return false;
  for (const Entry& e : entries)
    if (!Apply(doc, e.section, e.key, e.value, e.keepLeadingBlanks)) {
      plat::detail::BeginWrite();
      plat::detail::RefuseWrite(file, "cannot hold a blank name, or a name or value of more than one line", EINVAL);
      return false;
    }
  const std::string after = Bytes(doc);
  if (existed && after == before) return true;  // same values: leave the file untouched (an edit only)
  return WriteFileAtomic(file, std::string_view(after));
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
