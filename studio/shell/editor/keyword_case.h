// The case a word of a BrisBASIC source takes once it is typed or put in: a
// keyword's first letter upper, a terminal or format word all upper. Typing
// and Replace All correct by these rules alike.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "word_bounds.h"

namespace editor {

// A word is looked for at most this many bytes either side of a place: a
// word is found in the same time on a line of any length. A longer word is
// cut, which no keyword is.
constexpr int kMostWordBytes = 256;

// The word at `offset` of `window`, the bytes of one line from at most
// kMostWordBytes before the place to at most as many after it, when keyword
// case looks at it. The part of the line before the window holds
// `quotesBefore` double quotes and, when `apostropheBefore`, a comment mark:
// a word inside a string or a comment is none to correct.
std::optional<WordBounds> CorrectableWordAt(QByteArrayView window, int offset, int quotesBefore,
                                            bool apostropheBefore, const QString& delimiters);

// The word as the rules write it (the same length): as it is when it keeps
// its case. `keywordRule` tells that it was looked at as a keyword, one
// whose first letter is not upper.
QByteArray CasedWord(const QByteArray& word, bool* keywordRule = nullptr);

// Keyword case at each of `places` (offsets into `text`, a run of whole
// lines, none before the one before it), as if each had been typed there
// in turn, in place. One pass over the text, whatever the number of places.
void CorrectKeywordCase(QByteArray& text, const std::vector<qsizetype>& places, const QString& delimiters);

}  // namespace editor
