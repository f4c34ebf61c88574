#include "c_source.h"

#include <cctype>
#include <cstdlib>

#include "platform/lines.h"

namespace crucible {
namespace {

struct Token {
  std::string text;
  int line = 0;
  bool word = false;  // identifier, keyword or number
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// Splits the lines into tokens; comments and preprocessor lines fall away,
// an "#error" line stops the scan with its error.
class Scanner {
 public:
  explicit Scanner(const std::vector<std::string>& lines) : lines_(lines) {}
  std::optional<CSourceError> Scan(std::vector<Token>& tokens);

 private:
  const std::vector<std::string>& lines_;
  bool inComment_ = false;
  bool continued_ = false;  // the previous directive line ended in a backslash
};

std::optional<CSourceError> Scanner::Scan(std::vector<Token>& tokens) {
  for (std::size_t n = 0; n < lines_.size(); ++n) {
    const std::string& line = lines_[n];
    const int lineNumber = static_cast<int>(n) + 1;
    const std::string trimmed = Trimmed(line);
    if (continued_ || (!inComment_ && !trimmed.empty() && trimmed[0] == '#')) {
      if (!continued_) {
        const std::string directive = Trimmed(trimmed.substr(1));
        if (directive.rfind("error", 0) == 0 && (directive.size() == 5 || !IsWordChar(directive[5])))
          return CSourceError{lineNumber, trimmed};
      }
      continued_ = !trimmed.empty() && trimmed.back() == '\\';
      continue;
    }
    for (std::size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (inComment_) {
        const std::size_t end = line.find("*/", i);
        inComment_ = end == std::string::npos;
        i = inComment_ ? line.size() : end + 2;
      } else if (line.compare(i, 2, "//") == 0) {
        break;
      } else if (line.compare(i, 2, "/*") == 0) {
        inComment_ = true;
        i += 2;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (c == '"' || c == '\'') {
        std::size_t end = i + 1;
        while (end < line.size() && line[end] != c) end += line[end] == '\\' ? 2 : 1;
        end = std::min(end + 1, line.size());
        tokens.push_back({line.substr(i, end - i), lineNumber, false});
        i = end;
      } else if (IsWordChar(c)) {
        std::size_t end = i;
        while (end < line.size() && IsWordChar(line[end])) ++end;
        tokens.push_back({line.substr(i, end - i), lineNumber, true});
        i = end;
      } else {
        tokens.push_back({std::string(1, c), lineNumber, false});
        ++i;
      }
    }
  }
  return std::nullopt;
}

struct BaseType {
  const char* word;
  unsigned size;
};
constexpr BaseType kBaseTypes[] = {{"void", 0}, {"char", 1},  {"short", 2}, {"int", 2},
                                   {"long", 4}, {"float", 4}, {"double", 4}};
constexpr unsigned kIntSize = 2;
constexpr const char* kQualifiers[] = {"const", "volatile", "static", "extern", "unsigned", "signed"};
constexpr unsigned kPointerSize = 2;

const BaseType* FindBaseType(const std::string& word) {
  for (const BaseType& t : kBaseTypes)
    if (word == t.word) return &t;
  return nullptr;
}
bool IsQualifier(const std::string& word) {
  for (const char* q : kQualifiers)
    if (word == q) return true;
  return false;
}

// translation-unit = { declaration }
class TopLevelReader {
 public:
  TopLevelReader(const std::vector<Token>& tokens, int lastLine) : tokens_(tokens), lastLine_(lastLine) {}
  std::optional<CSourceError> Read(std::vector<CDefinition>& out);

 private:
  bool AtEnd() const { return at_ >= tokens_.size(); }
  const Token& Peek() const { return tokens_[at_]; }
  bool PeekIs(const char* text) const { return !AtEnd() && Peek().text == text; }
  std::optional<CSourceError> Unsupported() const;
  std::optional<CSourceError> SkipBalanced(const char* open, const char* close, int& closeLine);
  std::optional<CSourceError> SkipUntilDepthZero(const char* stops);
  std::optional<CSourceError> Declaration(std::vector<CDefinition>& out);
  std::optional<CSourceError> Declarator(bool first, unsigned baseSize, bool isStatic, bool isExtern, int headLine,
                                         std::vector<CDefinition>& out, bool& functionDone);

  const std::vector<Token>& tokens_;
  int lastLine_;
  std::size_t at_ = 0;
};

std::optional<CSourceError> TopLevelReader::Unsupported() const {
  if (AtEnd()) return CSourceError{lastLine_, "unexpected end of file"};
  return CSourceError{Peek().line, "unsupported syntax '" + Peek().text + "'"};
}

// From an opening token to its partner, counting nested pairs.
std::optional<CSourceError> TopLevelReader::SkipBalanced(const char* open, const char* close, int& closeLine) {
  int depth = 0;
  while (!AtEnd()) {
    const Token& t = tokens_[at_++];
    if (t.text == open) ++depth;
    if (t.text == close && --depth == 0) {
      closeLine = t.line;
      return std::nullopt;
    }
  }
  return Unsupported();
}

// Up to (not over) the first of `stops` outside brackets: an initializer.
std::optional<CSourceError> TopLevelReader::SkipUntilDepthZero(const char* stops) {
  int depth = 0;
  while (!AtEnd()) {
    const std::string& t = Peek().text;
    if (depth == 0 && t.size() == 1 && std::string_view(stops).find(t[0]) != std::string_view::npos)
      return std::nullopt;
    if (t == "{" || t == "(" || t == "[") ++depth;
    if (t == "}" || t == ")" || t == "]") --depth;
    ++at_;
  }
  return Unsupported();
}

// declarator = { "*" } identifier ( "(" params ")" ( body | ";" ) | { "[" number "]" } [ "=" initializer ] )
std::optional<CSourceError> TopLevelReader::Declarator(bool first, unsigned baseSize, bool isStatic, bool isExtern,
                                                       int headLine, std::vector<CDefinition>& out,
                                                       bool& functionDone) {
  bool pointer = false;
  while (PeekIs("*")) {
    pointer = true;
    ++at_;
  }
  if (AtEnd() || !Peek().word || std::isdigit(static_cast<unsigned char>(Peek().text[0])) ||
      FindBaseType(Peek().text) || IsQualifier(Peek().text))
    return Unsupported();
  const std::string name = tokens_[at_++].text;

  if (PeekIs("(")) {
    int closeLine = 0;
    if (auto e = SkipBalanced("(", ")", closeLine)) return e;
    if (first && PeekIs("{")) {
      if (auto e = SkipBalanced("{", "}", closeLine)) return e;
      out.push_back({CDefinition::kFunction, name, isStatic, headLine, closeLine, 0});
      functionDone = true;
    }
    return std::nullopt;  // a prototype: nothing defined
  }

  unsigned count = 1;
  while (PeekIs("[")) {
    ++at_;
    char* end = nullptr;
    const unsigned long n = AtEnd() ? 0 : std::strtoul(Peek().text.c_str(), &end, 0);
    if (AtEnd() || n == 0 || *end) return Unsupported();
    ++at_;
    if (!PeekIs("]")) return Unsupported();
    ++at_;
    count *= static_cast<unsigned>(n);
  }
  const unsigned size = (pointer ? kPointerSize : baseSize) * count;
  if (size == 0) return CSourceError{tokens_[at_ - 1].line, "'" + name + "' has no size"};
  if (PeekIs("=")) {
    ++at_;
    if (auto e = SkipUntilDepthZero(",;")) return e;
  }
  if (!isExtern) out.push_back({CDefinition::kGlobal, name, isStatic, 0, 0, size});
  return std::nullopt;
}

// declaration = ( "typedef" | "enum" ) ... ";" | specifiers declarator ( body | { "," declarator } ";" )
std::optional<CSourceError> TopLevelReader::Declaration(std::vector<CDefinition>& out) {
  const int headLine = Peek().line;
  if (PeekIs("typedef") || PeekIs("enum")) {
    if (auto e = SkipUntilDepthZero(";")) return e;
    ++at_;
    return std::nullopt;
  }
  const BaseType* sized = nullptr;
  bool signWord = false, isStatic = false, isExtern = false;
  while (!AtEnd() && Peek().word) {
    const std::string& word = Peek().text;
    if (const BaseType* t = FindBaseType(word)) {
      // "long int", "short int": the other word gives the size.
      if (!sized || std::string_view(sized->word) == "int") sized = t;
    } else if (IsQualifier(word)) {
      isStatic = isStatic || word == "static";
      isExtern = isExtern || word == "extern";
      signWord = signWord || word == "unsigned" || word == "signed";
    } else {
      break;
    }
    ++at_;
  }
  if (!sized && !signWord) return Unsupported();
  const unsigned baseSize = sized ? sized->size : kIntSize;
  for (bool first = true;; first = false) {
    bool functionDone = false;
    if (auto e = Declarator(first, baseSize, isStatic, isExtern, headLine, out, functionDone)) return e;
    if (functionDone) return std::nullopt;
    if (PeekIs(";")) {
      ++at_;
      return std::nullopt;
    }
    if (!PeekIs(",")) return Unsupported();
    ++at_;
  }
}

std::optional<CSourceError> TopLevelReader::Read(std::vector<CDefinition>& out) {
  while (!AtEnd()) {
    if (PeekIs(";")) {
      ++at_;
      continue;
    }
    if (auto e = Declaration(out)) return e;
  }
  return std::nullopt;
}

}  // namespace

CSource ReadCSource(std::string_view text) {
  CSource source;
  source.lines = plat::SplitLines(text);
  std::vector<Token> tokens;
  source.error = Scanner(source.lines).Scan(tokens);
  if (source.error) return source;
  const int lastLine = source.lines.empty() ? 1 : static_cast<int>(source.lines.size());
  source.error = TopLevelReader(tokens, lastLine).Read(source.definitions);
  if (source.error) source.definitions.clear();
  return source;
}

}  // namespace crucible
