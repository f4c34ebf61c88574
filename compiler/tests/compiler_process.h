// Runs brisbc as a process in a scratch folder of its own and collects what
// it reported and wrote.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brisbc_test {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output (the scanner's fatal stops)
  std::string err;  // standard error: the debugger output
};

class Scratch {
 public:
  Scratch();
  // In `parent` rather than the temporary folder (which may be closed to other users).
  explicit Scratch(const std::string& parent);
  ~Scratch();
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // empty when missing
  bool Exists(const std::string& name) const;

  // Runs brisbc with `commandText` as its one argument, in this folder, with
  // the extra environment settings given ("NAME=value").
  RunResult Run(const std::string& commandText, const std::vector<std::string>& env = {}) const;
  // The same for another program.
  RunResult RunProgram(const std::string& program, const std::string& commandText,
                       const std::vector<std::string>& env = {}) const;

 private:
  std::string dir_;
};

// The error line a compile of `source` reports: the path as brisbc was given it.
std::string ErrorLine(const std::string& source, int line, const std::string& text);
// brisbc's error lines "Error <path> <line> : <text>" of a debugger output, as (line, text).
std::vector<std::pair<int, std::string>> ErrorsOf(const std::string& debuggerOutput);
// The debugger output of a compile: started, the lines, finished.
std::string Trace(const std::vector<std::string>& lines, int finished);
// Line-map bytes for (BrisBASIC line, C line) records, little-endian.
std::string MapBytes(const std::vector<std::pair<std::int32_t, std::int32_t>>& records);

// Compiles `source` text as "prog.brb" in a fresh scratch folder with
// default output names and returns the run; the C file and map stay readable.
struct Compiled {
  Scratch scratch;
  RunResult run;
  std::string cText() const { return scratch.Read("prog.C"); }
  std::string map() const { return scratch.Read("prog.map"); }
  std::string sourceUpper() const;  // the source path as brisbc was given it
};
void Compile(Compiled& c, const std::string& source, const std::vector<std::string>& env = {});
// The debugger output of that compile with these errors (line, text): finished 1, or 0 without any.
std::string ErrorTrace(const Compiled& c, const std::vector<std::pair<int, std::string>>& errors);

}  // namespace brisbc_test

namespace brisbc_test {
// Runs the host C compiler's syntax check over `cText` with the run-time stub
// header and `declarations` in front, with the strict compile's errors (a
// wrong pointer, an integer taken for a pointer, an undeclared function, a
// returned local's address); returns its diagnostics, empty when the C is
// accepted ("exit N" is added when it fails without a message).
std::string CSyntaxErrors(const std::string& declarations, const std::string& cText);
}  // namespace brisbc_test
