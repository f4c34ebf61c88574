/*
 * Compares, searches, trims, parses and converts UTF-16 text and 8-bit fields, folding case for
 * ASCII letters only. A field byte widens by sign extension and narrows back by keeping the low
 * byte, so the two conversions undo each other for every byte.
 */
#include "catalog/wide_text.h"

#include "platform/text.h"

namespace catalog {
namespace {

char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::u16string Trim(std::u16string_view text, std::u16string_view chars) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::u16string_view::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return std::u16string(text.substr(first, last - first + 1));
}

// Skips leading spaces and \t through \r, then one sign, then reads digits up to the first
// non-digit; text with no digits gives 0. The magnitude is held at 2147483648 while reading, so
// "99999999999" gives 2147483647 and "-99999999999" gives -2147483648.
std::int32_t DecimalValue(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x80000000LL) value = 0x80000000LL;  // saturate as the runtime does
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<std::int32_t>(value);
}

namespace {
// Sign extension turns byte 0xE9 into 0xFFE9, which FoldAscii leaves as it is.
char16_t WidenField(char c) { return static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(c))); }
}  // namespace

std::u16string FieldToWide(std::string_view field) {
  std::u16string out(field.size(), u'\0');
  for (std::size_t i = 0; i < field.size(); ++i) out[i] = WidenField(field[i]);
  return out;
}

bool FieldEqualsNoCase(std::string_view field, std::u16string_view text) {
  if (field.size() != text.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i)
    if (FoldAscii(WidenField(field[i])) != FoldAscii(text[i])) return false;
  return true;
}

// Widening keeps each byte apart and folds only ASCII letters: the bytes compare as they are.
bool FieldEqualsNoCase(std::string_view field, std::string_view text) { return plat::EqualsNoCase(field, text); }

std::string WideToField(std::u16string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

// A start past the last possible match returns npos without comparing anything. An empty needle
// matches at from when from lies within the text.
std::size_t FindNoCase(std::u16string_view text, std::u16string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::u16string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
    if (EqualsNoCase(text.substr(i, needle.size()), needle)) return i;
  return std::u16string_view::npos;
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again: "a" to "aa" in "aa" gives "aaaa". An empty pattern returns at once, because it
// would match at every position.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace catalog
