// The two process-wide keyword tables the source editor colours and
// corrects with, and the word tests that go with them.
#pragma once
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace editor {

struct KeywordRow {
  QString key;     // compared ignoring case; empty rows never equal a word
  QString second;  // the other spelling, kept for the table's owner
  QColor colour;
};

class KeywordTables {
 public:
  static constexpr int kTerminalRows = 128;
  static constexpr int kKeywordRows = 1024;
  static constexpr int kMaxKeywordLength = 63;

  // The shared tables, holding their built-in rows until replaced.
  static KeywordTables& Shared();
  KeywordTables();

  const std::vector<KeywordRow>& Terminal() const { return terminal_; }
  const std::vector<KeywordRow>& Keywords() const { return keywords_; }

  // Replaces the keyword rows by `words` in order when there is at least one;
  // words past the row count are dropped, each word is cut to its limit.
  void ReplaceKeywords(const QStringList& words);
  void SetColour(const QColor& colour);

  // The row of the keyword table equal to `word` (ignoring case), or -1.
  int FindKeyword(const QString& word) const;
  // The row of the terminal table equal to `word`, or -1.
  int FindTerminal(const QString& word) const;
  // A terminal or format word, possibly with a width: %DEC5, CSRX10, &hff, l5.
  bool IsFormatWord(const QString& word) const;

  static QStringList BuiltInKeywords();
  static QStringList BuiltInTerminalWords();

 private:
  std::vector<KeywordRow> terminal_;
  std::vector<KeywordRow> keywords_;
  // Lower-case key to its first row: every drawn word is looked up.
  QHash<QString, int> terminalIndex_;
  QHash<QString, int> keywordIndex_;
  void Reindex();
};

// A number in the source's notations: 12, 1.5, -3 (when allowed), &HFF, &O17, &B101.
bool IsSourceNumber(const QString& text, bool minusAllowed);

}  // namespace editor

namespace editor {

// Fills the keyword table from "Keyword.bin" in `folder` (the program
// folder); a missing or empty file keeps the built-in rows. Returns the
// number of records the file held.
int LoadKeywordTable(const QString& folder, KeywordTables& tables = KeywordTables::Shared());

}  // namespace editor
