#include "c_source.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/lines.h"

namespace crucible {
namespace {

// A word token is any run of letters, digits and underscores, numbers included. Quoted literals
// and punctuation are not words, and punctuation comes one character per token, so "->" is two
// tokens.
struct Token {
  std::string text;
  int line = 0;
  bool word = false;  // identifier, keyword or number
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Strips leading and trailing whitespace; an all-space input gives an empty string.
std::string Trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// Splits the lines into tokens; comments and preprocessor lines fall away,
// an "#error" line stops the scan with its error.
struct SectionPragma {
  int line = 0;
  std::string name;
};

// Holds a reference to the lines, so they must outlive the Scanner. Its flags carry state from one
// line to the next.
class Scanner {
 public:
  explicit Scanner(const std::vector<std::string>& lines) : lines_(lines) {}
  std::optional<CSourceError> Scan(std::vector<Token>& tokens);
  const std::vector<SectionPragma>& Sections() const { return sections_; }

 private:
  void Directive(const std::string& directive, int lineNumber);

  const std::vector<std::string>& lines_;
  std::vector<SectionPragma> sections_;
  // Set while a block comment spans lines; while it is set, a line starting with "#" is not taken
  // as a directive.
  bool inComment_ = false;
  // Between "#asm" and "#endasm", ordinary lines are skipped and "#error" is ignored, but
  // directives are still read.
  bool inAssembly_ = false;
  bool continued_ = false;  // the previous directive line ended in a backslash
};

// True when `directive` starts with `word` and the next character cannot continue a word. So "asm"
// matches "asm" and "asm x" but not "asmx", and "endasm" never matches "asm".
bool DirectiveIs(const std::string& directive, std::string_view word) {
  return directive.rfind(word, 0) == 0 && (directive.size() == word.size() || !IsWordChar(directive[word.size()]));
}

void Scanner::Directive(const std::string& directive, int lineNumber) {
  if (DirectiveIs(directive, "asm")) inAssembly_ = true;
  if (DirectiveIs(directive, "endasm")) inAssembly_ = false;
  if (DirectiveIs(directive, "pragma")) {
    const std::string rest = Trimmed(directive.substr(6));
    if (DirectiveIs(rest, "section")) {
      const std::string name = Trimmed(rest.substr(7));
      if (!name.empty()) sections_.push_back({lineNumber, name});
    }
  }
}

std::optional<CSourceError> Scanner::Scan(std::vector<Token>& tokens) {
  for (std::size_t n = 0; n < lines_.size(); ++n) {
    const std::string& line = lines_[n];
    const int lineNumber = static_cast<int>(n) + 1;
    const std::string trimmed = Trimmed(line);
    // A directive line, and every line after one ending in a backslash, is consumed whole and
    // yields no tokens. Continuation lines are never checked for "#error" or "#asm".
    if (continued_ || (!inComment_ && !trimmed.empty() && trimmed[0] == '#')) {
      if (!continued_) {
        const std::string directive = Trimmed(trimmed.substr(1));
        // The error text is the trimmed line, for example "#error no chip", at that line's number.
        if (DirectiveIs(directive, "error") && !inAssembly_) return CSourceError{lineNumber, trimmed};
        Directive(directive, lineNumber);
      }
      // Recomputed for each consumed line, so a chain lasts as long as each line ends in a
      // backslash.
      continued_ = !trimmed.empty() && trimmed.back() == '\\';
      continue;
    }
    if (inAssembly_) continue;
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
        // A backslash skips the next character, so an escaped quote does not end the literal, and
        // an unclosed literal runs to the line's end. Example: in '\'' the loop jumps from 1 to 3,
        // stops on the quote at 3, and the token is all four characters.
        std::size_t end = i + 1;
        while (end < line.size() && line[end] != c) end += line[end] == '\\' ? 2 : 1;
        // Clamped because an escape at the line's end can step past it.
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
// Sizes in bytes. A void variable therefore gets size 0 and is rejected as having no size.
constexpr BaseType kBaseTypes[] = {{"void", 0}, {"char", 1},  {"short", 2}, {"int", 2},
                                   {"long", 4}, {"float", 4}, {"double", 4}};
// The size used when only "signed" or "unsigned" names the type.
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
// Words that stand before "(" in a body without calling anything.
bool IsKeyword(const std::string& word) {
  constexpr const char* kKeywords[] = {"if",     "while", "for",   "switch", "return", "sizeof", "do",
                                       "else",   "case",  "goto",  "struct", "union",  "enum",   "typedef",
                                       "break",  "continue", "default"};
  for (const char* k : kKeywords)
    if (word == k) return true;
  return FindBaseType(word) || IsQualifier(word);
}

// translation-unit = { declaration }
class TopLevelReader {
 public:
  // `at_` is the cursor into the tokens; each Skip method leaves it just past what it consumed.
  TopLevelReader(const std::vector<Token>& tokens, int lastLine) : tokens_(tokens), lastLine_(lastLine) {}
  std::optional<CSourceError> Read(std::vector<CDefinition>& out);
  // Names called in the function bodies, in order, repeats included.
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  bool AtEnd() const { return at_ >= tokens_.size(); }
  const Token& Peek() const { return tokens_[at_]; }
  bool PeekIs(const char* text) const { return !AtEnd() && Peek().text == text; }
  std::optional<CSourceError> Unsupported() const;
  std::optional<CSourceError> SkipBalanced(const char* open, const char* close, int& closeLine);
  std::optional<CSourceError> SkipUntilDepthZero(const char* stops);
  std::optional<CSourceError> SkipBody(int& closeLine);
  std::optional<CSourceError> Declaration(std::vector<CDefinition>& out);
  std::optional<CSourceError> Declarator(bool first, unsigned baseSize, bool isStatic, bool isExtern, bool isConst,
                                         int headLine, std::vector<CDefinition>& out, bool& functionDone);

  const std::vector<Token>& tokens_;
  int lastLine_;
  std::size_t at_ = 0;
  std::vector<std::string> calls_;
};

std::optional<CSourceError> TopLevelReader::Unsupported() const {
  // At the end there is no token to point at, so the error takes the file's last line.
  if (AtEnd()) return CSourceError{lastLine_, "unexpected end of file"};
  return CSourceError{Peek().line, "unsupported syntax '" + Peek().text + "'"};
}

// From an opening token to its partner, counting nested pairs.
std::optional<CSourceError> TopLevelReader::SkipBalanced(const char* open, const char* close, int& closeLine) {
  // Expects `at_` on the opening token. Example: "( a ( b ) )" takes depth to 1, 2, 1, then 0,
  // returning with `at_` past the last ")". Running out of tokens is an end-of-file error.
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

// Over a function body, noting every name that is called.
std::optional<CSourceError> TopLevelReader::SkipBody(int& closeLine) {
  const std::size_t open = at_;
  if (auto e = SkipBalanced("{", "}", closeLine)) return e;
  // Walks the tokens just skipped, braces included. Any word directly before "(" that neither
  // starts with a digit nor is a keyword is recorded.
  for (std::size_t i = open; i + 1 < at_; ++i) {
    const Token& t = tokens_[i];
    if (t.word && tokens_[i + 1].text == "(" && !std::isdigit(static_cast<unsigned char>(t.text[0])) &&
        !IsKeyword(t.text))
      calls_.push_back(t.text);
  }
  return std::nullopt;
}

// Up to (not over) the first of `stops` outside brackets: an initializer.
std::optional<CSourceError> TopLevelReader::SkipUntilDepthZero(const char* stops) {
  // Leaves `at_` on the stop token. Example: "= {1, 2}, b;" passes the comma inside the braces and
  // stops at the comma after "}".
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
                                                       bool isConst, int headLine, std::vector<CDefinition>& out,
                                                       bool& functionDone) {
  bool pointer = false;
  // Any number of stars makes a pointer, whose size is kPointerSize whatever its base type.
  while (PeekIs("*")) {
    pointer = true;
    ++at_;
  }
  // The name must be a word that is no number, type or qualifier.
  if (AtEnd() || !Peek().word || std::isdigit(static_cast<unsigned char>(Peek().text[0])) ||
      FindBaseType(Peek().text) || IsQualifier(Peek().text))
    return Unsupported();
  const std::string name = tokens_[at_++].text;

  // A "(" after the name makes a function. Only the first declarator can open a body; functionDone
  // tells Declaration not to expect ";" or ",".
  if (PeekIs("(")) {
    int closeLine = 0;
    if (auto e = SkipBalanced("(", ")", closeLine)) return e;
    if (first && PeekIs("{")) {
      if (auto e = SkipBody(closeLine)) return e;
      // The function spans from its head's first specifier line to the line of its closing brace.
      out.push_back({CDefinition::kFunction, name, isStatic, headLine, closeLine, 0, {}});
      functionDone = true;
    }
    return std::nullopt;  // a prototype: nothing defined
  }

  unsigned count = 1;
  while (PeekIs("[")) {
    ++at_;
    char* end = nullptr;
    // Base 0 lets "0x10" read as 16 and "010" as 8. An empty "[]", a zero, or any trailing text in
    // the token is unsupported.
    const unsigned long n = AtEnd() ? 0 : std::strtoul(Peek().text.c_str(), &end, 0);
    if (AtEnd() || n == 0 || *end) return Unsupported();
    ++at_;
    if (!PeekIs("]")) return Unsupported();
    ++at_;
    count *= static_cast<unsigned>(n);
  }
  // Dimensions multiply: "int a[3][4]" gives 12 × 2 = 24 bytes, and "char *p[4]" gives 2 × 4 = 8.
  const unsigned size = (pointer ? kPointerSize : baseSize) * count;
  // The error takes the line of the last token read, the name or the closing bracket.
  if (size == 0) return CSourceError{tokens_[at_ - 1].line, "'" + name + "' has no size"};
  if (PeekIs("=")) {
    ++at_;
    // The initializer is passed over without being evaluated; its value is not kept.
    if (auto e = SkipUntilDepthZero(",;")) return e;
  }
  // An extern declaration defines nothing, but the size checks above still apply to it.
  if (isExtern) return std::nullopt;
  // A pointer to constant data is itself a variable.
  if (isConst && !pointer)
    out.push_back({CDefinition::kConstant, name, isStatic, headLine, tokens_[at_ - 1].line, size, {}});
  else
    out.push_back({CDefinition::kGlobal, name, isStatic, 0, 0, size, {}});
  return std::nullopt;
}

// declaration = ( "typedef" | "enum" ) ... ";" | specifiers declarator ( body | { "," declarator } ";" )
std::optional<CSourceError> TopLevelReader::Declaration(std::vector<CDefinition>& out) {
  // The line of the first specifier becomes the first line of a function or constant defined here.
  const int headLine = Peek().line;
  // An enum body's braces stay inside the skip, since only a ";" at depth zero ends it.
  if (PeekIs("typedef") || PeekIs("enum")) {
    if (auto e = SkipUntilDepthZero(";")) return e;
    ++at_;
    return std::nullopt;
  }
  const BaseType* sized = nullptr;
  bool signWord = false, isStatic = false, isExtern = false, isConst = false;
  // Stops at the first word that is neither a type nor a qualifier. A leading "struct", "union" or
  // typedef name therefore gives no type, and the declaration is unsupported.
  while (!AtEnd() && Peek().word) {
    const std::string& word = Peek().text;
    if (const BaseType* t = FindBaseType(word)) {
      // "long int", "short int": the other word gives the size.
      if (!sized || std::string_view(sized->word) == "int") sized = t;
    } else if (IsQualifier(word)) {
      isStatic = isStatic || word == "static";
      isExtern = isExtern || word == "extern";
      isConst = isConst || word == "const";
      signWord = signWord || word == "unsigned" || word == "signed";
    } else {
      break;
    }
    ++at_;
  }
  // A declaration needs a type or sign word, so "static x;" is unsupported.
  if (!sized && !signWord) return Unsupported();
  const unsigned baseSize = sized ? sized->size : kIntSize;
  // Comma-separated declarators share the specifiers; only the first may be a function definition.
  for (bool first = true;; first = false) {
    bool functionDone = false;
    if (auto e = Declarator(first, baseSize, isStatic, isExtern, isConst, headLine, out, functionDone)) return e;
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
    // A stray top-level ";" is skipped.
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
  Scanner scanner(source.lines);
  source.error = scanner.Scan(tokens);
  if (source.error) return source;
  const int lastLine = source.lines.empty() ? 1 : static_cast<int>(source.lines.size());
  TopLevelReader reader(tokens, lastLine);
  source.error = reader.Read(source.definitions);
  if (source.error) {
    // On error no definitions are kept.
    source.definitions.clear();
    return source;
  }
  for (CDefinition& d : source.definitions) d.sectionName = "@" + d.name;
  for (const SectionPragma& pragma : scanner.Sections()) {
    auto next = std::find_if(source.definitions.begin(), source.definitions.end(), [&](const CDefinition& d) {
      return d.kind == CDefinition::kFunction && d.firstLine > pragma.line;
    });
    if (next != source.definitions.end()) next->sectionName = pragma.name;
  }
  // A call counts as defined when any definition of any kind has its name. Each other name is
  // listed once, in first-call order.
  for (const std::string& call : reader.Calls()) {
    const bool defined = std::any_of(source.definitions.begin(), source.definitions.end(),
                                     [&](const CDefinition& d) { return d.name == call; });
    if (!defined && std::find(source.externals.begin(), source.externals.end(), call) == source.externals.end())
      source.externals.push_back(call);
  }
  return source;
}

}  // namespace crucible
