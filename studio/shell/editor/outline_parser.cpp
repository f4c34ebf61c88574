#include "outline_parser.h"

#include <algorithm>

namespace editor {
namespace {

enum class TokenKind { Start, End, EndBefore };

struct Token {
  QString text;
  TokenKind kind;
  int rule;
};

struct OpenBlock {
  int rule;
  int start;
  int line;
  bool tail;  // the rest of a construct after an end-before: swallows its end
};

class Parser {
 public:
  Parser(const QString& text, const OutlineRules& rules, const QString& delimiters)
      : text_(text), rules_(rules), delimiters_(delimiters) {
    for (int r = 0; r < rules.blocks.size(); ++r) {
      const OutlineBlockRule& rule = rules.blocks[r];
      AddToken(rule.start, TokenKind::Start, r);
      for (const QString& before : rule.endBefore) AddToken(before, TokenKind::EndBefore, r);
      AddToken(rule.end, TokenKind::End, r);
    }
    // Longest first, so "'{" beats "'" and "Else If" beats "Else"; stable keeps row order.
    std::stable_sort(tokens_.begin(), tokens_.end(),
                     [](const Token& a, const Token& b) { return a.text.size() > b.text.size(); });
    for (int k = 0; k < text.size(); ++k) {
      if (text[k] == '\n') lineStarts_.push_back(k + 1);
    }
    quotes_ = rules.escapeSequences.contains(QStringLiteral("\""));
    backslash_ = rules.escapeSequences.contains(QStringLiteral("\\"));
  }

  QList<OutlineBlock> Run() {
    const int n = static_cast<int>(text_.size());
    int i = 0;
    while (i < n) {
      if (!InsideClosedRule() && quotes_ && text_[i] == '"') {
        i = SkipQuoted(i);
        continue;
      }
      const Token* token = TokenAt(i);
      if (!token) {
        ++i;
        continue;
      }
      Apply(*token, i);
      i += static_cast<int>(token->text.size());
    }
    std::sort(found_.begin(), found_.end(),
              [](const OutlineBlock& a, const OutlineBlock& b) { return a.start < b.start; });
    return found_;
  }

 private:
  void AddToken(const QString& text, TokenKind kind, int rule) {
    // A trailing blank of an end string is not required in the text.
    QString t = kind == TokenKind::Start ? text : (text.trimmed().isEmpty() ? text : text.trimmed());
    if (!t.isEmpty()) tokens_.push_back({t, kind, rule});
  }

  // The innermost open block forbids nested blocks: only its own ends count.
  bool InsideClosedRule() const {
    return !open_.isEmpty() && !open_.last().tail && !rules_.blocks[open_.last().rule].allowNested;
  }

  int SkipQuoted(int i) const {
    const int n = static_cast<int>(text_.size());
    for (++i; i < n; ++i) {
      if (backslash_ && text_[i] == '\\') {
        ++i;
        continue;
      }
      if (text_[i] == '"') return i + 1;
      if (text_[i] == '\n') return i;
    }
    return n;
  }

  bool IsDelimiter(int i) const {
    return i < 0 || i >= text_.size() || delimiters_.contains(text_[i]);
  }

  bool Matches(const QString& token, int i) const {
    if (i + token.size() > text_.size()) return false;
    const Qt::CaseSensitivity cs = rules_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (QStringView(text_).mid(i, token.size()).compare(token, cs) != 0) return false;
    if (!rules_.wholeWords) return true;
    const int after = i + static_cast<int>(token.size());
    if (!delimiters_.contains(token.front()) && !IsDelimiter(i - 1)) return false;
    if (!delimiters_.contains(token.back()) && !IsDelimiter(after)) return false;
    return true;
  }

  bool Accepts(const OpenBlock& block, const Token& token) const {
    if (token.kind == TokenKind::Start) return false;
    const OutlineBlockRule& rule = rules_.blocks[block.rule];
    const auto same = [&](const QString& s) { return s.trimmed().isEmpty() ? s == token.text
                                                         : s.trimmed().compare(token.text, rules_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0; };
    if (same(rule.end)) return true;
    return std::any_of(rule.endBefore.begin(), rule.endBefore.end(), same);
  }

  const Token* TokenAt(int i) const {
    if (InsideClosedRule()) {
      for (const Token& t : tokens_) {
        if (t.kind != TokenKind::Start && Accepts(open_.last(), t) && Matches(t.text, i)) return &t;
      }
      return nullptr;
    }
    for (const Token& t : tokens_) {
      if (Matches(t.text, i)) return &t;
    }
    return nullptr;
  }

  int LineStartOf(int i) const {
    while (i > 0 && text_[i - 1] != '\n') --i;
    return i;
  }

  void Apply(const Token& token, int i) {
    if (token.kind != TokenKind::Start) {
      for (int k = static_cast<int>(open_.size()) - 1; k >= 0; --k) {
        if (Accepts(open_[k], token)) {
          Close(k, token, i);
          return;
        }
      }
      return;  // an end that no open block takes
    }
    open_.push_back({token.rule, i, LineOf(i), false});
  }

  void Close(int k, const Token& token, int i) {
    const bool before = IsEndBeforeOnly(open_[k].rule, token.text);
    int firstClosed = k;
    // Blocks of one construct (If ... Then) opened on the same line close together.
    while (firstClosed > 0 && !open_[firstClosed - 1].tail && open_[firstClosed - 1].line == open_[k].line &&
           Accepts(open_[firstClosed - 1], token)) {
      --firstClosed;
    }
    const int constructRule = open_[firstClosed].rule;
    for (int m = firstClosed; m <= k; ++m) {
      if (open_[m].tail) continue;
      OutlineBlock block;
      block.rule = open_[m].rule;
      block.start = open_[m].start;
      block.startLine = open_[m].line;
      if (before) {
        const int lineStart = LineStartOf(i);
        block.end = lineStart > block.start ? lineStart : i;
      } else {
        block.end = i + static_cast<int>(token.text.size());
      }
      block.endLine = LineOf(std::max(block.end - 1, block.start));
      Keep(block);
    }
    open_.erase(open_.begin() + firstClosed, open_.end());
    if (before) open_.push_back({constructRule, i, LineOf(i), true});
  }

  bool IsEndBeforeOnly(int rule, const QString& token) const {
    const QString& end = rules_.blocks[rule].end;
    const bool isEnd = end.trimmed().isEmpty() ? end == token : end.trimmed().compare(token, Qt::CaseInsensitive) == 0;
    return !isEnd;
  }

  int LineOf(int offset) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
  }
  void Keep(const OutlineBlock& block) {
    const OutlineBlockRule& rule = rules_.blocks[block.rule];
    if (rule.ignore) return;
    if (rules_.ignoreOneLineBlocks && block.endLine <= block.startLine) return;
    found_.push_back(block);
  }

  const QString& text_;
  const OutlineRules& rules_;
  const QString& delimiters_;
  std::vector<Token> tokens_;
  QList<OpenBlock> open_;
  QList<OutlineBlock> found_;
  bool quotes_ = false;
  bool backslash_ = false;
  std::vector<int> lineStarts_;  // offsets where lines 1, 2, ... begin
};

}  // namespace

QList<OutlineBlock> FindOutlineBlocks(const QString& text, const OutlineRules& rules,
                                      const QString& wordDelimiters) {
  return Parser(text, rules, wordDelimiters).Run();
}

}  // namespace editor
