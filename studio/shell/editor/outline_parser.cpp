#include "outline_parser.h"

#include <algorithm>

namespace editor {
namespace {

enum class TokenKind { Start, End, EndBefore };

struct Token {
  QString text;
  TokenKind kind;
  int rule;
  int index = 0;             // place in the parser's token list
  bool frontDelimiter = false;
  bool backDelimiter = false;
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
    for (int c = 0; c < kAscii; ++c) asciiDelimiter_[c] = delimiters.contains(QChar(c));
    for (size_t k = 0; k < tokens_.size(); ++k) {
      Token& t = tokens_[k];
      t.index = static_cast<int>(k);
      t.frontDelimiter = delimiters.contains(t.text.front());
      t.backDelimiter = delimiters.contains(t.text.back());
    }
    // Which rule takes which end: asked for every end met in the text.
    accepts_.assign(rules.blocks.size() * tokens_.size(), false);
    for (int r = 0; r < rules.blocks.size(); ++r) {
      for (const Token& t : tokens_) accepts_[r * tokens_.size() + t.index] = RuleAccepts(r, t);
    }
    // The tokens that can start at a character, in the order they are tried:
    // only those are compared, not every token at every place of the text.
    for (int c = 0; c < kAscii; ++c) {
      for (const Token& t : tokens_) {
        const char16_t first = t.text.front().unicode();
        if (first >= kAscii || Fold(first) == Fold(static_cast<char16_t>(c))) byFirst_[c].push_back(t.index);
      }
    }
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

  static constexpr int kAscii = 128;

  char16_t Fold(char16_t c) const {
    return !rules_.caseSensitive && c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c;
  }

  bool IsDelimiter(int i) const {
    if (i < 0 || i >= text_.size()) return true;
    const char16_t c = text_[i].unicode();
    return c < kAscii ? asciiDelimiter_[c] : delimiters_.contains(text_[i]);
  }

  bool Matches(const Token& token, int i) const {
    if (i + token.text.size() > text_.size()) return false;
    const Qt::CaseSensitivity cs = rules_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (QStringView(text_).mid(i, token.text.size()).compare(token.text, cs) != 0) return false;
    if (!rules_.wholeWords) return true;
    const int after = i + static_cast<int>(token.text.size());
    if (!token.frontDelimiter && !IsDelimiter(i - 1)) return false;
    if (!token.backDelimiter && !IsDelimiter(after)) return false;
    return true;
  }

  bool Accepts(const OpenBlock& block, const Token& token) const {
    return accepts_[block.rule * tokens_.size() + token.index];
  }

  bool RuleAccepts(int ruleIndex, const Token& token) const {
    if (token.kind == TokenKind::Start) return false;
    const OutlineBlockRule& rule = rules_.blocks[ruleIndex];
    const auto same = [&](const QString& s) { return s.trimmed().isEmpty() ? s == token.text
                                                         : s.trimmed().compare(token.text, rules_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0; };
    if (same(rule.end)) return true;
    return std::any_of(rule.endBefore.begin(), rule.endBefore.end(), same);
  }

  const Token* TokenAt(int i) const {
    const char16_t c = text_[i].unicode();
    const bool closed = InsideClosedRule();
    const auto tried = [&](const Token& t) {
      return (!closed || (t.kind != TokenKind::Start && Accepts(open_.last(), t))) && Matches(t, i);
    };
    if (c >= kAscii) {
      for (const Token& t : tokens_) {
        if (tried(t)) return &t;
      }
      return nullptr;
    }
    for (int k : byFirst_[c]) {
      if (tried(tokens_[k])) return &tokens_[k];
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
  std::vector<bool> accepts_;  // rule by token
  std::vector<int> byFirst_[kAscii];
  bool asciiDelimiter_[kAscii] = {};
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
