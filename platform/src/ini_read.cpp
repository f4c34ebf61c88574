// Reading INI files: values, numbers and the lists of sections and keys.
#include <algorithm>
#include <cstring>

#include "ini_document.h"
#include "platform/ini.h"

namespace plat::ini {

using namespace detail;

namespace {

// The unquoted value of section/key; nullopt when the section or key is missing
// (a file that could not be loaded has neither).
std::optional<std::string> LookUp(const Document& doc, std::string_view section, std::string_view key) {
  const std::size_t s = FindSection(doc, TrimBlanks(section));
  if (s == kNone) return std::nullopt;
  const Section& found = doc.sections[s];
  const std::size_t line = FindKey(found, TrimBlanks(key));
  if (line == kNone) return std::nullopt;
  return std::string(Unquote(found.lines[line].Value()));
}

// A text that does not fit is cut to size-1 bytes; the zero always fits.
std::uint32_t CopyText(std::string_view text, char* buf, std::uint32_t size) {
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  if (n) std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

// "a\0b\0\0"; an empty name would end it early, so lists skip "[]" and "=v".
// A list that does not fit with room to spare is cut to size-2 bytes and
// closed with two zeros, so the caller always finds the double zero.
std::uint32_t CopyList(const std::vector<std::string>& names, char* buf, std::uint32_t size) {
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list += '\0';
  }
  if (list.size() + 2 <= size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<std::uint32_t>(list.size());
  }
  if (size == 1) {
    buf[0] = '\0';
    return 0;
  }
  const std::uint32_t n = size - 2;
  std::memcpy(buf, list.data(), n);
  buf[n] = '\0';
  buf[n + 1] = '\0';
  return n;
}

// Decimal, or hexadecimal after "0x", with an optional sign; stops at the first
// character that is not a digit and wraps modulo 2^32.
std::uint32_t ParseNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    for (i += 2; i < text.size(); ++i) {
      const char c = text[i];
      std::uint32_t digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else break;
      value = value * 16 + digit;
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  }
  return negative ? 0u - value : value;
}

}  // namespace

Snapshot::Snapshot(const std::string& file) : doc_(std::make_unique<Document>()) { Load(file, *doc_); }

Snapshot::~Snapshot() = default;

std::string Snapshot::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  if (auto value = LookUp(*doc_, section, key)) return *value;
  return std::string(TrimTrailingBlanks(defaultValue));
}

std::uint32_t Snapshot::ReadInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
  auto value = LookUp(*doc_, section, key);
  if (!value || value->empty()) return static_cast<std::uint32_t>(defaultValue);
  return ParseNumber(*value);
}

std::uint32_t Snapshot::ReadStringBuffer(std::string_view section, std::string_view key, const char* defaultValue,
                                         char* buf, std::uint32_t size) const {
  if (!buf || size == 0) return 0;
  return CopyText(ReadString(section, key, defaultValue ? defaultValue : ""), buf, size);
}

std::vector<std::pair<std::string, std::string>> Snapshot::ReadSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  const std::size_t s = FindSection(*doc_, TrimBlanks(section));
  if (s == kNone) return values;
  const Section& found = doc_->sections[s];
  for (std::size_t i = 0; i < found.lines.size(); ++i) {
    const Line& line = found.lines[i];
    // A key whose name came earlier in a different case is that key again.
    if (line.kind != LineKind::Key || line.nameSize == 0 || FindKey(found, line.Name()) != i) continue;
    values.emplace_back(line.Name(), Unquote(line.Value()));
  }
  return values;
}

std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
  return Snapshot(file).ReadString(section, key, defaultValue);
}

std::uint32_t ReadStringBuffer(const std::string& file, const char* section, const char* key,
                               const char* defaultValue, char* buf, std::uint32_t size) {
  if (!buf || size == 0) return 0;
  if (!section) return CopyList(ListSections(file), buf, size);
  if (!key) return CopyList(ListKeys(file, section), buf, size);
  return Snapshot(file).ReadStringBuffer(section, key, defaultValue, buf, size);
}

std::uint32_t ReadInt(const std::string& file, std::string_view section, std::string_view key,
                      std::int32_t defaultValue) {
  return Snapshot(file).ReadInt(section, key, defaultValue);
}

std::vector<std::string> ListSections(const std::string& file) {
  std::vector<std::string> names;
  Document doc;
  if (Load(file, doc) != LoadStatus::Loaded) return names;
  for (const Section& section : doc.sections)
    if (section.header.nameSize != 0) names.emplace_back(section.header.Name());
  return names;
}

std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& file, std::string_view section) {
  return Snapshot(file).ReadSection(section);
}

std::vector<std::string> ListKeys(const std::string& file, std::string_view section) {
  std::vector<std::string> names;
  Document doc;
  if (Load(file, doc) != LoadStatus::Loaded) return names;
  const std::size_t s = FindSection(doc, TrimBlanks(section));
  if (s == kNone) return names;
  for (const Line& line : doc.sections[s].lines)
    if (line.kind == LineKind::Key && line.nameSize != 0) names.emplace_back(line.Name());
  return names;
}

}  // namespace plat::ini
