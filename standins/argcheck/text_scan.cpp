/*
 * Provides the text splitters that both readers build on: trimming of spaces and tabs, a comma
 * split that respects bracket and brace nesting, a flat split, and a word split. Every result is a
 * view into the caller's text, so that text must outlive the pieces.
 */
#include "text_scan.h"

namespace argcheck {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::vector<std::string_view>> SplitOutsideBrackets(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  // Works as a stack, so nested brackets must close in reverse order: "[{]}" fails when ']' meets
  // a waiting '}'.
  std::vector<char> open;  // the closer each open bracket waits for
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      open.push_back(']');
    } else if (c == '{') {
      open.push_back('}');
    } else if (c == ']' || c == '}') {
      if (open.empty() || open.back() != c) return std::nullopt;
      open.pop_back();
    } else if (c == separator && open.empty()) {
      pieces.push_back(TrimBlanks(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // An unclosed bracket or brace makes the whole text unreadable.
  if (!open.empty()) return std::nullopt;
  // The last piece is always added, so a trailing separator gives an empty final piece, and "INT
  // ,,INT " gives an empty middle one.
  pieces.push_back(TrimBlanks(text.substr(start)));
  return pieces;
}

std::vector<std::string_view> SplitTrimmed(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Brackets are not tracked here. n separators always give n+1 pieces, empty ones included.
  for (std::size_t cut = text.find(separator); cut != std::string_view::npos; cut = text.find(separator, start)) {
    pieces.push_back(TrimBlanks(text.substr(start, cut - start)));
    start = cut + 1;
  }
  pieces.push_back(TrimBlanks(text.substr(start)));
  return pieces;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Runs of blanks give no empty words.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace argcheck
