#include "keyword_case.h"

#include <algorithm>

#include "keyword_tables.h"

namespace editor {
namespace {

// A lower-case letter by the low byte of a character, as the tables see it.
bool AboveBracket(char c) { return static_cast<signed char>(c) > '['; }

QByteArray UpperAscii(QByteArray text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::optional<WordBounds> CorrectableWordAt(QByteArrayView window, int offset, int quotesBefore,
                                            bool apostropheBefore, const QString& delimiters) {
  const WordBounds b = FindWordBoundsIn(window, offset, delimiters);
  if (b.start < 0 || b.start >= b.end) return std::nullopt;
  // Inside a string: an odd number of quotes before the word on its line.
  const QByteArrayView before = window.first(b.start);
  if ((quotesBefore + std::count(before.begin(), before.end(), '"')) % 2 == 1) return std::nullopt;
  // Inside a comment: a comment mark before the place on its line.
  if (apostropheBefore || window.first(std::clamp(offset, 0, static_cast<int>(window.size()))).contains('\''))
    return std::nullopt;
  return b;
}

QByteArray CasedWord(const QByteArray& word, bool* keywordRule) {
  if (keywordRule) *keywordRule = false;
  // Neither rule changes a word without a lower letter: no table is asked.
  if (word.isEmpty() || std::none_of(word.begin(), word.end(), [](char c) { return static_cast<signed char>(c) >= '['; }))
    return word;
  const QString text = QString::fromUtf8(word);
  const KeywordTables& tables = KeywordTables::Shared();
  if (tables.FindKeyword(text) >= 0 && static_cast<signed char>(word[0]) >= '[') {
    if (keywordRule) *keywordRule = true;
    return UpperAscii(word.left(1)) + word.mid(1);
  }
  if (tables.IsFormatWord(text) && std::any_of(word.begin(), word.end(), AboveBracket)) return UpperAscii(word);
  return word;
}

void CorrectKeywordCase(QByteArray& text, const std::vector<qsizetype>& places, const QString& delimiters) {
  // What the line holds up to `scanned`, counted as the places are reached.
  qsizetype lineStart = 0, scanned = 0, firstApostrophe = -1;
  int quotes = 0;
  char* const data = text.data();
  // Most places of one Replace All hold one word: its case is looked up once.
  QByteArray lastWord, lastCased;
  for (const qsizetype place : places) {
    for (; scanned < place; ++scanned) {
      const char c = data[scanned];
      if (IsLineEnd(c)) {
        lineStart = scanned + 1;
        quotes = 0;
        firstApostrophe = -1;
      } else if (c == '"') {
        ++quotes;
      } else if (c == '\'' && firstApostrophe < 0) {
        firstApostrophe = scanned;
      }
    }
    const qsizetype windowStart = std::max(lineStart, place - kMostWordBytes);
    qsizetype windowEnd = place;
    while (windowEnd < text.size() && windowEnd < place + kMostWordBytes && !IsLineEnd(data[windowEnd])) ++windowEnd;
    const QByteArrayView window(data + windowStart, windowEnd - windowStart);
    const QByteArrayView skipped = window.first(place - windowStart);
    const int quotesBefore = quotes - static_cast<int>(std::count(skipped.begin(), skipped.end(), '"'));
    const std::optional<WordBounds> b =
        CorrectableWordAt(window, static_cast<int>(place - windowStart), quotesBefore,
                          firstApostrophe >= 0 && firstApostrophe < windowStart, delimiters);
    if (!b) continue;
    const QByteArrayView word = window.sliced(b->start, b->end - b->start);
    if (word != lastWord) {
      lastWord = word.toByteArray();
      lastCased = CasedWord(lastWord);
    }
    if (lastCased != lastWord) std::copy(lastCased.begin(), lastCased.end(), data + windowStart + b->start);
  }
}

}  // namespace editor
