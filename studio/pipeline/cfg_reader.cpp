/*
 * Parses the plain text of a chip configuration with stdio reads and string views: keyword lines,
 * suffixed numbers, the [Version] line, register bit lists and the [EV_CHIP] id. Every line comes
 * through ReadCfgLine, so a longer physical line arrives as several pieces of up to 255
 * characters. DigitValue and ConvertRun underlie all number reading, shared by ParseCfgNumber,
 * ReadCfgVersion, ParseRegisterBits and ReadEvChipId. ReadCfgKeyValues and ReadEvChipId read on
 * from wherever the file stands, while ReadCfgVersion rewinds first.
 */
#include "cfg_reader.h"

#include <cctype>

#include "platform/text.h"
#include "toolshared/cfgsection.h"

namespace studio::cfg {
namespace {

// The longest digit run ParseCfgNumber takes, counted with a trailing binary B still inside it.
constexpr std::size_t kMaxDigitRun = 20;
// The longest version token, such as 12345.678 with its point.
constexpr std::size_t kMaxVersionToken = 9;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// Hexadecimal digits in either case are accepted, so a run scanned with this also takes the
// letters of H-suffixed numbers and a binary B; -1 ends a run.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole run in `base`, without passing 32 bits.
bool ConvertRun(std::string_view run, unsigned base, std::uint32_t& value) {
  // An empty run fails, so a bare suffix or an empty side of a version point never reads as 0.
  if (run.empty()) return false;
  // Sixty-four bits, so the test below catches the digit that passes 32 bits before anything
  // wraps: 4294967296 fails at its last digit.
  std::uint64_t v = 0;
  for (char c : run) {
    const int d = DigitValue(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return false;
    v = v * base + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

// The text between the next two single quotes.
bool ReadQuotedText(std::string_view line, std::size_t& pos, std::string& text) {
  const std::size_t open = line.find('\'', pos);
  // A missing opening or closing quote fails and leaves pos where it was.
  if (open == std::string_view::npos) return false;
  const std::size_t close = line.find('\'', open + 1);
  if (close == std::string_view::npos) return false;
  text.assign(line.substr(open + 1, close - open - 1));
  pos = close + 1;
  return true;
}

// Reads from pos, just behind the keyword, one value per format letter, each behind its own comma:
// with format BS, the rest ", 80H, 'x'" gives 128 and x. Returns the size of values, which the
// caller has cleared, so a break still counts the values read before it.
int ParseValues(std::string_view line, std::size_t pos, std::string_view format, std::vector<CfgValue>& values) {
  for (char letter : format) {
    if (std::isspace(static_cast<unsigned char>(letter))) continue;
    pos = SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != ',') break;
    ++pos;
    CfgValue value;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (kind == 'S') {
      if (!ReadQuotedText(line, pos, value.text)) break;
    } else if (kind == 'B' || kind == 'W' || kind == 'L') {
      if (!ParseCfgNumber(line, pos, value.number)) break;
      // A number too large for its letter stops parsing just like a malformed one.
      if (kind == 'B' && value.number > 0xFF) break;
      if (kind == 'W' && value.number > 0xFFFF) break;
    } else {
      // An unknown letter ends the values.
      break;
    }
    values.push_back(std::move(value));
  }
  return static_cast<int>(values.size());
}

}  // namespace

bool ReadCfgLine(std::FILE* file, std::string& line) {
  // The buffer holds kLineChunk characters and the terminating zero; fgets stops at a newline or
  // when full, and the rest of a long line comes with the next call.
  char buffer[kLineChunk + 1];
  if (!std::fgets(buffer, sizeof buffer, file)) return false;
  line.assign(buffer);
  return true;
}

bool IsSectionHeaderLine(std::string_view line) {
  const std::size_t pos = SkipBlanks(line, 0);
  return pos < line.size() && line[pos] == '[' && line.find(']', pos) != std::string_view::npos;
}

int ReadCfgKeyValues(std::FILE* file, std::string_view keyword, std::string_view format,
                     std::vector<CfgValue>& values) {
  values.clear();
  std::string line;
  while (ReadCfgLine(file, line)) {
    // A section header ends the search, and that header line has already been consumed.
    if (IsSectionHeaderLine(line)) return 0;
    const std::size_t start = SkipBlanks(line, 0);
    const std::string_view rest = std::string_view(line).substr(start);
    // Matched as a prefix without regard to case, so a line ALIGNMENT, 4 also matches keyword
    // ALIGN; ParseValues then finds M instead of a comma and returns 0.
    if (rest.size() < keyword.size() || !plat::EqualsNoCase(rest.substr(0, keyword.size()), keyword)) continue;
    // With no format letters, the line's existence alone is the answer.
    if (format.empty()) return 1;
    return ParseValues(line, start + keyword.size(), format, values);
  }
  return 0;
}

bool ParseCfgNumber(std::string_view text, std::size_t& pos, std::uint32_t& value) {
  std::size_t at = SkipBlanks(text, pos);
  std::size_t end = at;
  while (end < text.size() && DigitValue(text[end]) >= 0) ++end;
  std::string_view run = text.substr(at, end - at);
  const char after = end < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[end]))) : '\0';
  unsigned base = 10;
  std::size_t next = end;
  // H after the run selects hexadecimal and is stepped over; since H is tested before a trailing
  // B, 0BH reads 11.
  if (after == 'H') {
    base = 16;
    ++next;
  } else if (!run.empty() && (run.back() == 'B' || run.back() == 'b')) {
    base = 2;
    run.remove_suffix(1);
  } else if (after == 'O') {
    base = 8;
    ++next;
  }
  // The length limit counts the whole run, a binary B included.
  if (end - at > kMaxDigitRun || !ConvertRun(run, base, value)) return false;
  pos = next;
  return true;
}

std::optional<CfgVersion> ReadCfgVersion(std::FILE* file) {
  // The search always starts from the beginning of the file, whatever was read before.
  if (std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
  std::string line;
  while (ReadCfgLine(file, line)) {
    std::size_t pos = 0;
    const auto header = toolshared::ParseSectionHeader(line, pos);
    if (!header || !plat::EqualsNoCase(*header, "Version")) continue;

    pos = SkipBlanks(line, pos);
    std::size_t end = pos;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != ',' && !IsLineEnd(line[end])) ++end;
    // The token ends at a blank, a comma or the line end.
    const std::string_view token = std::string_view(line).substr(pos, end - pos);
    const std::size_t point = token.find('.');
    std::uint32_t major = 0, minor = 0;
    if (token.empty() || token.size() > kMaxVersionToken || point == std::string_view::npos ||
        !ConvertRun(token.substr(0, point), 10, major) || !ConvertRun(token.substr(point + 1), 10, minor))
      return std::nullopt;
    CfgVersion version;
    // Minor goes in the high byte and major in the low: 1.2 gives 2 * 256 + 1 = 513.
    version.version = static_cast<std::uint16_t>(minor * 256 + major);

    pos = SkipBlanks(line, end);
    // Without a comma, number keeps its default of 2.
    if (pos < line.size() && line[pos] == ',') {
      // The C library's rule: 0x for hexadecimal, a leading 0 for octal, else decimal.
      pos = SkipBlanks(line, pos + 1);
      unsigned base = 10;
      // 0x1F reads 31, 017 reads 15 as octal, and 9 reads 9.
      if (line.compare(pos, 2, "0x") == 0 || line.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
      } else if (pos < line.size() && line[pos] == '0') {
        base = 8;
      }
      std::size_t digits = pos;
      // Digits stop at the first character outside the base, so 018 reads as octal 01 and the 8 is
      // left.
      while (digits < line.size() && DigitValue(line[digits]) >= 0 &&
             static_cast<unsigned>(DigitValue(line[digits])) < base)
        ++digits;
      const std::string_view run = std::string_view(line).substr(pos, digits - pos);
      // An empty run, as after a bare 0x, gives no version at all.
      if (!ConvertRun(run, base, version.number)) return std::nullopt;
      if (version.number == 0 && run.back() != '0') return std::nullopt;
    }
    return version;
  }
  return std::nullopt;
}

std::optional<RegisterBits> ParseRegisterBits(std::string_view text) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || IsLineEnd(s.front()))) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || IsLineEnd(s.back()))) s.remove_suffix(1);
    return s;
  };
  RegisterBits bits;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    // Pieces are split at commas; an empty piece, between two commas or after a trailing one, is
    // passed over.
    const std::string_view piece = trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::uint32_t index = 0;
    // An index that is not decimal, lies outside 0 to 7 or was already given fails the whole text:
    // "0=C, 0=Z" gives nothing.
    if (!ConvertRun(trim(piece.substr(0, equals)), 10, index) || index > 7 || bits[index]) return std::nullopt;
    // A name that trims to empty is still stored, and its index then counts as given.
    bits[index] = std::string(trim(piece.substr(equals + 1)));
  }
  return bits;
}

EvChipId ReadEvChipId(std::FILE* file) {
  EvChipId result;
  // Nothing is read unless the shared finder returns 1; the result then reports no section.
  if (toolshared::FindCfgSection(file, "EV_CHIP") != 1) return result;
  result.section = true;
  std::string line;
  while (ReadCfgLine(file, line)) {
    // Blank lines are passed over, so the first line with content is the one examined.
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    while (true) {
      // Fields are split at commas and at the line end, so the last field carries no newline;
      // fields[0] is never read.
      const std::size_t cut = rest.find_first_of(",\r\n");
      fields.push_back(rest.substr(0, cut));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    std::uint32_t high = 0, low = 0;
    std::size_t at = 0, at2 = 0;
    // Each field is parsed from its own start: "X, 12H, 34H" gives 0x12 * 256 + 0x34 = 0x1234;
    // only the low byte of the third number is kept.
    if (fields.size() >= 3 && ParseCfgNumber(fields[1], at, high) && ParseCfgNumber(fields[2], at2, low))
      result.id = static_cast<std::uint16_t>(high * 256 + (low & 0xFF));
    // Only that first line is examined, whether or not its numbers read.
    break;
  }
  return result;
}

}  // namespace studio::cfg
