// optbuild: writes an option file from a text description, one record a line,
// until the option library writes them itself.
//   optbuild <description> <file.OPT>
// A line is the record type in hexadecimal and then its body items:
//   XX        one byte in hexadecimal
//   w:N l:N   a 16-bit or 32-bit number (decimal, or hexadecimal with 0x)
//   "text"    the characters as they stand
//   #"text"   a length byte, then the characters
// Everything after ';' is a comment. The length and checksum are added here.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "toolshared/record.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<unsigned long> Number(const std::string& text, int base, unsigned long max) {
  if (text.empty()) return std::nullopt;
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, base);
  } catch (...) {
    return std::nullopt;
  }
  if (used != text.size() || value > max) return std::nullopt;
  return value;
}

void PutLe(Bytes& out, unsigned long value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Appends one item starting at `pos`; false on a malformed item.
bool TakeItem(const std::string& line, std::size_t& pos, Bytes& out) {
  const bool counted = line[pos] == '#';
  if (line[pos] == '"' || (counted && pos + 1 < line.size() && line[pos + 1] == '"')) {
    const std::size_t open = pos + (counted ? 1 : 0);
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    const std::string text = line.substr(open + 1, close - open - 1);
    if (counted) {
      if (text.size() > 255) return false;
      out.push_back(static_cast<std::uint8_t>(text.size()));
    }
    out.insert(out.end(), text.begin(), text.end());
    pos = close + 1;
    return true;
  }
  const std::size_t end = line.find_first_of(" \t", pos);
  const std::string word = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  pos = end == std::string::npos ? line.size() : end;
  if (word.size() > 2 && word[1] == ':' && (word[0] == 'w' || word[0] == 'l')) {
    const int width = word[0] == 'w' ? 2 : 4;
    const auto value = Number(word.substr(2), 0, width == 2 ? 0xFFFFul : 0xFFFFFFFFul);
    if (!value) return false;
    PutLe(out, *value, width);
    return true;
  }
  const auto value = word.size() == 2 ? Number(word, 16, 0xFF) : std::nullopt;
  if (!value) return false;
  out.push_back(static_cast<std::uint8_t>(*value));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: optbuild <description> <file.OPT>\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in.is_open()) {
    std::fprintf(stderr, "optbuild: cannot read '%s'\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<std::uint8_t, Bytes>> records;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Bytes items;
    bool ok = true;
    std::size_t pos = 0;
    while (ok) {
      pos = line.find_first_not_of(" \t", pos);
      if (pos == std::string::npos || line[pos] == ';') break;
      ok = TakeItem(line, pos, items);
    }
    if (!ok) {
      std::fprintf(stderr, "optbuild: %s(%d): bad item\n", argv[1], number);
      return 1;
    }
    if (items.empty()) continue;
    records.emplace_back(items[0], Bytes(items.begin() + 1, items.end()));
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "optbuild: cannot create '%s'\n", argv[2]);
    return 1;
  }
  int result = toolshared::kRecordOk;
  for (const auto& [type, body] : records) {
    result = toolshared::WriteToolRecord(out, type, body);
    if (result != toolshared::kRecordOk) break;
  }
  if (std::fclose(out) != 0 && result == toolshared::kRecordOk) result = toolshared::kRecordShortWrite;
  if (result != toolshared::kRecordOk) {
    std::fprintf(stderr, "optbuild: writing '%s' failed (%d)\n", argv[2], result);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
