#include "outline_parser.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace editor {
namespace {

enum class TokenKind { Start, End, EndBefore };

struct Token {
  QString text;
  QByteArray utf8;
  bool ascii = true;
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

// A token found in the text and how many code units of the text it covers.
struct Match {
  const Token* token = nullptr;
  int length = 0;
};

constexpr bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The UTF-8 sequence a lead byte begins, cut at the end of the text.
int SequenceLength(QByteArrayView bytes, int i) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  const int length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(length, static_cast<int>(bytes.size()) - i);
}

// Parses either wide text (QStringView) or the control's UTF-8 bytes
// (QByteArrayView) with the same results; offsets count the view's units.
template <typename View>
class Parser {
  static constexpr bool kUtf8 = std::is_same_v<View, QByteArrayView>;

 public:
  Parser(View text, const OutlineRules& rules, const QString& delimiters)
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
      t.utf8 = t.text.toUtf8();
      t.ascii = std::all_of(t.utf8.begin(), t.utf8.end(), [](char c) { return static_cast<unsigned char>(c) < kAscii; });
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
        if (first >= kAscii || Fold(first) == Fold(static_cast<char16_t>(c))) {
          byFirst_[c].push_back(t.index);
          // Inside a word only a token that begins with a delimiter can match.
          if (!rules.wholeWords || t.frontDelimiter) inWord_[c].push_back(t.index);
        }
      }
    }
    quotes_ = rules.escapeSequences.contains(QStringLiteral("\""));
    backslash_ = rules.escapeSequences.contains(QStringLiteral("\\"));
    for (int c = 0; c < kAscii; ++c) {
      const bool quote = quotes_ && c == '"';
      passOver_[c] = byFirst_[c].empty() && !quote;
      passOverInWord_[c] = inWord_[c].empty() && !quote;
    }
    for (qsizetype k = 0; (k = text.indexOf(typename View::value_type('\n'), k)) >= 0;) lineStarts_.push_back(static_cast<int>(++k));
  }

  QList<OutlineBlock> Run() {
    const int n = static_cast<int>(text_.size());
    int i = 0;
    while (i < n) {
      // Most characters start nothing: passed over before any other test.
      if (const unsigned c = Unit(i); c < kAscii && (passOver_[c] || (passOverInWord_[c] && AfterWordLetter(i)))) {
        ++i;
        continue;
      }
      if (!InsideClosedRule() && quotes_ && text_[i] == '"') {
        i = SkipQuoted(i);
        continue;
      }
      const Match match = TokenAt(i);
      if (!match.token) {
        ++i;
        continue;
      }
      Apply(*match.token, i, match.length);
      i += match.length;
    }
    std::sort(found_.begin(), found_.end(),
              [](const OutlineBlock& a, const OutlineBlock& b) { return a.start < b.start; });
    return found_;
  }

 private:
  void AddToken(const QString& text, TokenKind kind, int rule) {
    // A trailing blank of an end string is not required in the text.
    QString t = kind == TokenKind::Start ? text : (text.trimmed().isEmpty() ? text : text.trimmed());
    if (!t.isEmpty()) tokens_.push_back({t, {}, true, kind, rule});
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

  unsigned Unit(int i) const {
    if constexpr (kUtf8) {
      return static_cast<unsigned char>(text_[i]);
    } else {
      return text_[i].unicode();
    }
  }

  // Whether the code unit at `i` is a delimiter; in UTF-8 `last` picks the
  // last code unit of the character ending just before `i + 1` instead of
  // the first of the one starting at `i`, as wide text would see them.
  bool IsDelimiter(int i, bool last) const {
    if (i < 0 || i >= text_.size()) return true;
    const unsigned c = Unit(i);
    if (c < kAscii) return asciiDelimiter_[c];
    if constexpr (kUtf8) {
      while (last && i > 0 && IsContinuationByte(static_cast<unsigned char>(text_[i]))) --i;
      const QString character = QString::fromUtf8(text_.data() + i, SequenceLength(text_, i));
      return !character.isEmpty() && delimiters_.contains(last ? character.back() : character.front());
    } else {
      return delimiters_.contains(text_[i]);
    }
  }

  // Whether an ASCII letter of a word (no delimiter) stands before `i`.
  bool AfterWordLetter(int i) const {
    if (!rules_.wholeWords || i == 0) return false;
    const unsigned c = Unit(i - 1);
    return c < kAscii && !asciiDelimiter_[c];
  }

  // The code units of the text the token covers at `i`, or 0.
  int Matches(const Token& token, int i) const {
    const int length = MatchLength(token, i);
    if (length == 0 || !rules_.wholeWords) return length;
    if (!token.frontDelimiter && !IsDelimiter(i - 1, true)) return 0;
    if (!token.backDelimiter && !IsDelimiter(i + length, false)) return 0;
    return length;
  }

  int MatchLength(const Token& token, int i) const {
    const Qt::CaseSensitivity cs = rules_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if constexpr (!kUtf8) {
      if (i + token.text.size() > text_.size()) return 0;
      return text_.mid(i, token.text.size()).compare(token.text, cs) == 0 ? static_cast<int>(token.text.size()) : 0;
    } else {
      // Bytes compare as wide text does while both sides are ASCII; past a
      // non-ASCII byte the case-blind compare needs the characters.
      const int n = static_cast<int>(token.utf8.size());
      const int room = std::min(n, static_cast<int>(text_.size()) - i);
      const char* at = text_.data() + i;
      const char* want = token.utf8.constData();
      if (rules_.caseSensitive) return room == n && std::memcmp(at, want, static_cast<size_t>(n)) == 0 ? n : 0;
      for (int k = 0; k < room; ++k) {
        const auto a = static_cast<unsigned char>(at[k]);
        const auto b = static_cast<unsigned char>(want[k]);
        if (a == b || (a < kAscii && b < kAscii && Fold(a) == Fold(b))) continue;
        return a < kAscii && b < kAscii ? 0 : WideMatchLength(token, i);
      }
      return room == n ? n : token.ascii ? 0 : WideMatchLength(token, i);
    }
  }

  // The case-blind compare of a token with the characters at `i`, in UTF-8.
  int WideMatchLength(const Token& token, int i) const {
    const int n = static_cast<int>(text_.size());
    QString window;
    int j = i;
    while (window.size() < token.text.size() && j < n) {
      const int length = SequenceLength(text_, j);
      window += QString::fromUtf8(text_.data() + j, length);
      j += length;
    }
    return window.compare(token.text, Qt::CaseInsensitive) == 0 ? j - i : 0;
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

  Match TokenAt(int i) const {
    const unsigned c = Unit(i);
    // Inside a UTF-8 character: wide text has no place here to start a token.
    if (kUtf8 && IsContinuationByte(static_cast<unsigned char>(c))) return {};
    const bool closed = InsideClosedRule();
    const auto tried = [&](const Token& t) {
      if (closed && (t.kind == TokenKind::Start || !Accepts(open_.last(), t))) return Match{};
      return Match{&t, Matches(t, i)};
    };
    if (c >= kAscii) {
      for (const Token& t : tokens_) {
        if (const Match m = tried(t); m.length > 0) return m;
      }
      return {};
    }
    const bool inWord = rules_.wholeWords && !IsDelimiter(i - 1, true);
    for (int k : inWord ? inWord_[c] : byFirst_[c]) {
      if (const Match m = tried(tokens_[k]); m.length > 0) return m;
    }
    return {};
  }

  int LineStartOf(int i) const {
    while (i > 0 && text_[i - 1] != '\n') --i;
    return i;
  }

  void Apply(const Token& token, int i, int length) {
    if (token.kind != TokenKind::Start) {
      for (int k = static_cast<int>(open_.size()) - 1; k >= 0; --k) {
        if (Accepts(open_[k], token)) {
          Close(k, token, i, length);
          return;
        }
      }
      return;  // an end that no open block takes
    }
    open_.push_back({token.rule, i, LineOf(i), false});
  }

  void Close(int k, const Token& token, int i, int length) {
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
        block.end = i + length;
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

  const View text_;
  const OutlineRules& rules_;
  const QString& delimiters_;
  std::vector<Token> tokens_;
  std::vector<bool> accepts_;  // rule by token
  std::vector<int> byFirst_[kAscii];
  std::vector<int> inWord_[kAscii];  // those of byFirst_ that may follow a letter of a word
  bool passOver_[kAscii] = {};       // starts no token and no quoted text
  bool passOverInWord_[kAscii] = {};  // the same after a letter of a word
  bool asciiDelimiter_[kAscii] = {};
  QList<OpenBlock> open_;
  QList<OutlineBlock> found_;
  bool quotes_ = false;
  bool backslash_ = false;
  std::vector<int> lineStarts_;  // offsets where lines 1, 2, ... begin
};

}  // namespace

QList<OutlineBlock> FindOutlineBlocks(QStringView text, const OutlineRules& rules, const QString& wordDelimiters) {
  return Parser<QStringView>(text, rules, wordDelimiters).Run();
}

QList<OutlineBlock> FindOutlineBlocks(QByteArrayView utf8, const OutlineRules& rules, const QString& wordDelimiters) {
  return Parser<QByteArrayView>(utf8, rules, wordDelimiters).Run();
}

}  // namespace editor
