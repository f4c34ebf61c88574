// An INI file as its bytes plus where each line lies in them, so that a write
// can change one line and keep every other byte as it was.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ini::detail {

enum class LineKind {
  Blank,
  Section,  // "[name]", text after ']' ignored
  Key,      // "name=value"
  Other,    // comments (';'), lines without '=', headers without ']'
};

struct Line {
  std::size_t begin = 0;       // first byte of the line
  std::size_t contentEnd = 0;  // first byte of its line end
  std::size_t end = 0;         // first byte after its line end
  LineKind kind = LineKind::Blank;
  std::string name;   // section or key name, blanks trimmed
  std::string value;  // a key's value, blanks trimmed, quotes kept
};

struct Document {
  std::string bytes;
  std::size_t bodyStart = 0;  // after a UTF-8 byte-order mark
  std::vector<Line> lines;
};

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

enum class LoadStatus { Loaded, Missing, Unreadable };

LoadStatus Load(const std::string& file, Document& doc);
void Parse(Document& doc);

std::string_view TrimBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);
// Strips one pair of matching outer quotes ('"' or '\''), as a read does.
std::string_view Unquote(std::string_view value);

// Index of the first header named `section`, or kNone.
std::size_t FindSection(const Document& doc, std::string_view section);
// Index of the line after the last line of the section that starts at `header`.
std::size_t SectionEnd(const Document& doc, std::size_t header);
// Index of the first key line named `key` in that section, or kNone.
std::size_t FindKey(const Document& doc, std::size_t header, std::string_view key);

}  // namespace plat::ini::detail
