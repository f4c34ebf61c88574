// The macro names the build's headers leave defined where the program's own
// lines begin, as the C preprocessor that compiles the program has them.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisbc {

class HeaderMacros {
 public:
  enum class State { kDefined, kUndefined, kUnknown };

  // The headers of `programFolder`'s Include folder that a build includes; read at the first question.
  explicit HeaderMacros(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  HeaderMacros();  // the folder brisbc runs from, as installed beside the toolchain
  // Unknown where a header's own condition is not read here, or where the
  // name is one the C compiler may predefine and no header settles.
  State Of(const std::string& name);
  // The build's own headers that could not be read: what they define is not known.
  const std::vector<std::string>& Unreadable();
  // The directives walked so far, each include of a header counted (for tests).
  std::size_t DirectivesWalked() const { return directivesWalked_; }

 private:
  // The directives told apart here.
  enum class Word : std::uint8_t { kOther, kIf, kIfdef, kIfndef, kElif, kElse, kEndif, kDefine, kUndef, kInclude };
  static Word WordOf(const std::string& word);
  struct Directive {
    Word word;
    std::uint32_t restAt, restSize;  // its text after the word, spaces trimmed, in its header's `rests`
  };
  struct Header {
    std::string rests;  // the texts of all its directives, one after another
    std::vector<Directive> directives;
    std::string guard;  // the name whose #ifndef holds all the directives; empty: none
    std::string_view Rest(const Directive& d) const { return std::string_view(rests).substr(d.restAt, d.restSize); }
    std::string WholeFileGuard() const;
  };
  void Load();
  // `outerSure`: the including line's branch is compiled for certain.
  void Read(const std::string& name, int depth, bool outerSure);
  const Header* HeaderOf(const std::string& name);
  State Seen(const std::string& name) const;
  void Change(const std::string& name, bool defined, bool sure);

  std::string programFolder_;
  bool loaded_ = false;
  // Headers read so far, and whether the reading gave up: an include that
  // goes on without a guard is read no further, nor is anything after it.
  std::size_t reads_ = 0;
  bool givenUp_ = false;
  // Each header's directives, read from its file once, by its path; the path of each name included.
  std::map<std::string, Header> headers_;
  std::map<std::string, std::optional<std::string>> pathOf_;
  std::size_t directivesWalked_ = 0;
  bool incomplete_ = false;  // a header included something outside the Include folder
  std::string includeFolder_;
  std::map<std::string, State> names_;
  std::vector<std::string> unreadable_;
};

}  // namespace brisbc
