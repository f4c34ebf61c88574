// An INI file as its lines, each keeping its own bytes, grouped by the section
// they stand in, with an index of sections and keys: a look-up or a write costs
// the same however long the file is, and storing the document gives back every
// byte a write did not change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::ini::detail {

enum class LineKind {
  Blank,
  Section,  // "[name]", text after ']' ignored
  Key,      // "name=value"
  Other,    // comments (';'), lines without '=', headers without ']'
};

struct Line {
  std::string bytes;  // the line with its line end (none on a file's last line without one)
  std::uint32_t contentSize = 0;
  LineKind kind = LineKind::Blank;
  // Where the section or key name and a key's value lie in `bytes`, blanks
  // trimmed, quotes kept.
  std::uint32_t nameAt = 0, nameSize = 0, valueAt = 0, valueSize = 0;

  std::string_view Name() const { return std::string_view(bytes).substr(nameAt, nameSize); }
  std::string_view Value() const { return std::string_view(bytes).substr(valueAt, valueSize); }
  bool HasLineEnd() const { return bytes.size() > contentSize; }
};

// ASCII case folded, as the profile functions compare names.
struct NoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
// A name and the place of its first line.
using NameIndex = std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual>;

struct Section {
  Line header;
  std::vector<Line> lines;     // up to its last line that is not blank
  std::vector<Line> trailing;  // the blank lines after those, before the next header
  NameIndex keys;              // into `lines`
};

struct Document {
  bool byteOrderMark = false;  // UTF-8, kept in front of the lines
  std::vector<Line> preamble;  // the lines before the first header: nobody's keys
  std::vector<Section> sections;
  NameIndex sectionIndex;      // into `sections`
};

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

enum class LoadStatus { Loaded, Missing, Unreadable };

// The file's bytes alone.
LoadStatus ReadBytes(const std::string& file, std::string& bytes);
// `bytes`, when given, receives the file as it was read.
LoadStatus Load(const std::string& file, Document& doc, std::string* bytes = nullptr);
void Parse(std::string_view bytes, Document& doc);
// The file's bytes: the byte-order mark, then every line in order.
std::string Bytes(const Document& doc);

std::string_view TrimBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);
// Strips one pair of matching outer quotes ('"' or '\''), as a read does.
std::string_view Unquote(std::string_view value);

// The first section named `section`, or kNone.
std::size_t FindSection(const Document& doc, std::string_view section);
// The first key line named `key` in the section, or kNone.
std::size_t FindKey(const Section& section, std::string_view key);

// Edits, each as a change of the file's bytes followed by a new parse would
// make it. A new section goes at the end of the file with its first key; a new
// key after the last line of its section that is not blank; a new value keeps
// the key's spelling and line end.
void AddSection(Document& doc, std::string_view section, std::string_view key, std::string_view value);
void AddKey(Document& doc, std::size_t section, std::string_view key, std::string_view value);
void ReplaceValue(Document& doc, std::size_t section, std::size_t line, std::string_view value);
void EraseKey(Document& doc, std::size_t section, std::size_t line);
// From its header to the next one.
void EraseSection(Document& doc, std::size_t section);

// Lines this thread's documents parsed, stored or stepped over in a search:
// a measure of their work that tests read.
std::size_t LineVisits();

}  // namespace plat::ini::detail
