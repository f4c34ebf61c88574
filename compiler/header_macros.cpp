#include "header_macros.h"

#include <cctype>

#include "platform/binio.h"
#include "platform/build_headers.h"
#include "platform/paths.h"

namespace brisbc {

namespace {
constexpr std::size_t kMostHeaderBytes = std::size_t{16} << 20;
// Deeper than any sound nesting of includes: a header that includes itself without a guard.
constexpr int kMostIncludeDepth = 64;
// More than any sound set of headers reads, each include of a guarded header counted.
constexpr std::size_t kMostHeaderReads = 4096;

// A name of the implementation's own (two underscores, or one and a capital): the C compiler may predefine it.
bool CompilersName(const std::string& name) {
  return name.size() >= 2 && name[0] == '_' && (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1])));
}

std::string Trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of(" \t\r\f\v");
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(" \t\r\f\v") - from + 1);
}

// The leading identifier of `text`.
std::string NameAt(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_')) ++n;
  return std::string(text.substr(0, n));
}

// Calls `directive` with each directive line of a C text as its preprocessor
// reads it (continued lines joined, comments gone, literals kept whole),
// trimmed and without its '#'. Only a directive line is kept while it is
// read: a header costs its own size, however many lines it has.
template <class OnDirective>
void ForEachDirective(const std::string& text, OnDirective directive) {
  enum class Kind { kUndecided, kDirective, kOther } kind = Kind::kUndecided;
  std::string line;
  const auto put = [&](char c) {
    if (kind == Kind::kOther) return;
    if (kind == Kind::kUndecided) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') return;
      kind = c == '#' ? Kind::kDirective : Kind::kOther;
      return;
    }
    line += c;
  };
  const auto end = [&] {
    if (kind == Kind::kDirective) directive(Trimmed(line));
    kind = Kind::kUndecided;
    line.clear();
  };
  bool inBlock = false;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n'))) {
      i += text[i + 1] == '\r' ? 2 : 1;
      continue;
    }
    if (c == '\n') {
      end();
      quote = 0;
      continue;
    }
    if (inBlock) {
      if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
        inBlock = false;
        ++i;
        put(' ');
      }
      continue;
    }
    if (quote) {
      put(c);
      if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') put(text[++i]);
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      inBlock = true;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    put(c);
  }
  end();
}

// An open conditional block of a header, as the program's own are kept.
struct Block {
  enum Branch { kCompiled, kDropped, kUnknown } branch = kCompiled;
  bool taken = false, maybeTaken = false;
  void Start(Branch b) {
    branch = taken ? kDropped : maybeTaken && b == kCompiled ? kUnknown : b;
    taken = taken || branch == kCompiled;
    maybeTaken = maybeTaken || branch == kUnknown;
  }
};
}  // namespace

HeaderMacros::HeaderMacros() : HeaderMacros(plat::ProgramFolder()) {}

HeaderMacros::State HeaderMacros::Of(const std::string& name) {
  if (!loaded_) Load();
  const State state = Seen(name);
  if (state == State::kUndefined && incomplete_) return State::kUnknown;
  return state;
}

const std::vector<std::string>& HeaderMacros::Unreadable() {
  if (!loaded_) Load();
  return unreadable_;
}

HeaderMacros::State HeaderMacros::Seen(const std::string& name) const {
  const auto it = names_.find(name);
  if (it != names_.end()) return it->second;
  return CompilersName(name) ? State::kUnknown : State::kUndefined;
}

void HeaderMacros::Change(const std::string& name, bool defined, bool sure) {
  const State now = defined ? State::kDefined : State::kUndefined;
  // Under a condition not read here the name is as it was, or as the line makes it.
  names_[name] = sure || Seen(name) == now ? now : State::kUnknown;
}

void HeaderMacros::Load() {
  loaded_ = true;
  if (const auto folder = plat::FindFixedName(programFolder_, "Include")) includeFolder_ = *folder;
  for (const std::string& name : plat::BuildHeaderNames(programFolder_)) Read(name, 0, true);
}

HeaderMacros::Word HeaderMacros::WordOf(const std::string& word) {
  static const std::map<std::string, Word, std::less<>> kWords = {
      {"if", Word::kIf},         {"ifdef", Word::kIfdef},   {"ifndef", Word::kIfndef},
      {"elif", Word::kElif},     {"else", Word::kElse},     {"endif", Word::kEndif},
      {"define", Word::kDefine}, {"undef", Word::kUndef},   {"include", Word::kInclude}};
  const auto it = kWords.find(word);
  return it == kWords.end() ? Word::kOther : it->second;
}

// The name of the guard around the whole of a header's directives: the first
// is "#ifndef <name>" and its "#endif", with no "#else" or "#elif" of its
// own, the last. Empty where there is none.
std::string HeaderMacros::Header::WholeFileGuard() const {
  if (directives.empty() || directives.front().word != Word::kIfndef) return "";
  std::size_t depth = 0;
  for (std::size_t i = 0; i < directives.size(); ++i) {
    const Word word = directives[i].word;
    if (word == Word::kIf || word == Word::kIfdef || word == Word::kIfndef) ++depth;
    else if (depth == 1 && (word == Word::kElse || word == Word::kElif)) return "";
    else if (word == Word::kEndif && --depth == 0) return i + 1 == directives.size() ? NameAt(Rest(directives.front())) : "";
  }
  return "";
}

const HeaderMacros::Header* HeaderMacros::HeaderOf(const std::string& name) {
  auto found = pathOf_.find(name);
  if (found == pathOf_.end())
    found = pathOf_.emplace(name, includeFolder_.empty() ? std::nullopt : plat::FindFixedName(includeFolder_, name)).first;
  const std::optional<std::string>& path = found->second;
  if (!path) return nullptr;
  if (const auto it = headers_.find(*path); it != headers_.end()) return &it->second;
  std::string text;
  if (!plat::ReadTextFile(*path, text, kMostHeaderBytes)) return nullptr;
  Header& header = headers_[*path];
  ForEachDirective(text, [&](const std::string& after) {
    const std::string word = NameAt(after);
    const std::string rest = Trimmed(after.substr(word.size()));
    header.directives.push_back({WordOf(word), static_cast<std::uint32_t>(header.rests.size()),
                                 static_cast<std::uint32_t>(rest.size())});
    header.rests += rest;
  });
  header.rests.shrink_to_fit();
  header.directives.shrink_to_fit();
  header.guard = header.WholeFileGuard();
  return &header;
}

void HeaderMacros::Read(const std::string& name, int depth, bool outerSure) {
  // Past these the C compiler stops at its own depth, or reads without end: what follows is not known here.
  if (givenUp_ || depth > kMostIncludeDepth || ++reads_ > kMostHeaderReads) {
    givenUp_ = true;
    incomplete_ = true;
    return;
  }
  const Header* read = HeaderOf(name);
  if (!read) {
    // A header of the build's own missing fails the C compile whatever it would define; one a
    // header includes may be the C compiler's own, which is not read here.
    if (depth > 0) incomplete_ = true;
    else unreadable_.push_back(plat::JoinPath(includeFolder_.empty() ? plat::JoinPath(programFolder_, "Include")
                                                                     : includeFolder_,
                                              name));
    return;
  }
  // Included again where its guard is defined for certain, a header changes nothing: it is not walked again.
  if (!read->guard.empty() && Seen(read->guard) == State::kDefined) return;
  const std::vector<Directive>& directives = read->directives;
  directivesWalked_ += directives.size();
  std::vector<Block> open;
  const auto dropped = [&] {
    for (const Block& b : open)
      if (b.branch == Block::kDropped) return true;
    return false;
  };
  const auto sure = [&] {
    if (!outerSure) return false;
    for (const Block& b : open)
      if (b.branch != Block::kCompiled) return false;
    return true;
  };
  for (std::size_t i = 0; i < directives.size(); ++i) {
    const Directive& d = directives[i];
    const std::string_view rest = read->Rest(d);
    const bool skipped = dropped();
    if (d.word == Word::kIf || d.word == Word::kIfdef || d.word == Word::kIfndef) {
      Block& block = open.emplace_back();
      if (skipped || d.word == Word::kIf) {
        block.Start(skipped ? Block::kDropped : Block::kUnknown);
        continue;
      }
      const std::string tested = NameAt(rest);
      State state = Seen(tested);
      // A header's guard is its own name, whoever's names it borrows.
      if (d.word == Word::kIfndef && state == State::kUnknown && !names_.count(tested) && i + 1 < directives.size() &&
          directives[i + 1].word == Word::kDefine && NameAt(read->Rest(directives[i + 1])) == tested)
        state = State::kUndefined;
      if (state == State::kUnknown) block.Start(Block::kUnknown);
      else block.Start((state == State::kDefined) == (d.word == Word::kIfdef) ? Block::kCompiled : Block::kDropped);
    } else if (d.word == Word::kElif || d.word == Word::kElse) {
      if (open.empty()) continue;
      Block& block = open.back();
      open.pop_back();
      const bool outerDropped = dropped();
      open.push_back(block);
      open.back().Start(outerDropped ? Block::kDropped : d.word == Word::kElif ? Block::kUnknown : Block::kCompiled);
    } else if (d.word == Word::kEndif) {
      if (!open.empty()) open.pop_back();
    } else if (skipped) {
      continue;
    } else if (d.word == Word::kDefine || d.word == Word::kUndef) {
      const std::string defined = NameAt(rest);
      if (!defined.empty()) Change(defined, d.word == Word::kDefine, sure());
    } else if (d.word == Word::kInclude) {
      const std::size_t close = rest.find(rest.empty() ? ' ' : rest[0] == '<' ? '>' : '"', 1);
      if (rest.size() < 2 || (rest[0] != '<' && rest[0] != '"') || close == std::string_view::npos) {
        incomplete_ = true;  // a computed include names what is not read here
        continue;
      }
      Read(std::string(rest.substr(1, close - 1)), depth + 1, sure());
    }
  }
}

}  // namespace brisbc
