// The macro names the build's headers leave defined where the program's own
// lines begin, as the C preprocessor that compiles the program has them.
#pragma once
#include <map>
#include <string>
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

 private:
  struct Directive {
    std::string word;  // "define", "ifndef", ...
    std::string rest;  // its text after the word, spaces trimmed
  };
  void Load();
  // `outerSure`: the including line's branch is compiled for certain.
  void Read(const std::string& name, int depth, bool outerSure);
  State Seen(const std::string& name) const;
  void Change(const std::string& name, bool defined, bool sure);

  std::string programFolder_;
  bool loaded_ = false;
  bool incomplete_ = false;  // a header included something outside the Include folder
  std::string includeFolder_;
  std::map<std::string, State> names_;
};

}  // namespace brisbc
