// CErrorReporter: every error of a compile becomes one text line for the IDE
// and adds to the count; nothing here stops the compile.
#pragma once
#include <string>
#include "ide_channel.h"
#include "token.h"

namespace brisbc {

// The message of syntax error n: expected tokens, then the grammar's own numbers.
std::string SyntaxErrorMessage(int n);

class CErrorReporter {
 public:
  CErrorReporter(const IdeChannel& channel, std::string sourcePath)
      : channel_(channel), path_(std::move(sourcePath)) {}

  // "Error <path> <line> : <text>" with the path as given; the column is not printed.
  void Error(int line, int column, const std::string& text);
  // The same line with " but '<token>' found" where the token is worth naming;
  // `note`, when given, follows the message and says what to change.
  void SyntaxError(const CToken& token, int n, const std::string& note = {});
  int Count() const { return count_; }
  // Counts errors without telling them: for a reading ahead whose errors the compile itself tells.
  void Silence() { silent_ = true; }

 private:
  void Send(const std::string& line);
  const IdeChannel& channel_;
  std::string path_;
  int count_ = 0;
  bool silent_ = false;
};

}  // namespace brisbc
