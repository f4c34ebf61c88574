/*
 * Runs brisbc and the host C compiler as child processes in throwaway folders and builds the
 * expected texts tests compare against. A Scratch owns a unique folder made by mkdtemp and deletes
 * it on destruction. Its runs start a program inside that folder with both output streams sent to
 * files, then read those files back into a RunResult. Compile and sourceUpper use the same
 * prog.brb path, so the lines ErrorLine builds name the path brisbc was given, and ErrorsOf parses
 * such lines back out.
 */
#include "compiler_process.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "hostrun/direct_run.h"
#include "hostrun/strict_compile.h"
#include "hostrun/tool_folder.h"

namespace brisbc_test {

namespace {

using hostrun::Quote;

}  // namespace

Scratch::Scratch() : Scratch(std::filesystem::temp_directory_path().string()) {}

Scratch::Scratch(const std::string& parent) {
  std::string templ = parent + "/brisbc-XXXXXX";
  // mkdtemp rewrites the X's in place, so templ's buffer becomes the created folder's name.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}

Scratch::~Scratch() {
  std::error_code ec;
  // Owner permissions on dir_ are restored before remove_all. Errors land in ec, so the destructor
  // never throws.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir_, ec);
}

void Scratch::Write(const std::string& name, const std::string& bytes) const {
  hostrun::WriteFile(Path(name), bytes);
}

std::string Scratch::Read(const std::string& name) const {
  return hostrun::FileText(Path(name));
}

bool Scratch::Exists(const std::string& name) const {
  struct stat st {};
  // True for folders as well as files.
  return stat(Path(name).c_str(), &st) == 0;
}

RunResult Scratch::Run(const std::string& commandText, const std::vector<std::string>& env) const {
  return RunProgram(BRISBC_PATH, commandText, env);
}

RunResult Scratch::RunProgram(const std::string& program, const std::string& commandText,
                              const std::vector<std::string>& env) const {
  // The time limit bounds every run, so a hanging compiler fails the test instead.
  hostrun::DirectRun run;
  run.program = program;
  run.arguments = {commandText};
  run.environment = env;
  run.folder = dir_;
  run.output = Path(".stdout");
  run.errors = Path(".stderr");
  const hostrun::DirectEnd end = hostrun::RunDirect(run);
  RunResult r;
  // Only a normal exit reports its status; every other end gives -1.
  r.exitCode = end.how == hostrun::DirectEnd::How::kExited ? end.value : -1;
  r.out = Read(".stdout");
  r.err = Read(".stderr");
  // A timeout or failed start appends the program, command and RunDirect's explanation to err, so
  // a test comparing err shows why.
  if (end.how == hostrun::DirectEnd::How::kPastTimeLimit || end.how == hostrun::DirectEnd::How::kNotStarted)
    r.err += "\n" + program + " " + commandText + ": " + end.Told(run) + "\n";
  return r;
}

std::string ErrorLine(const std::string& source, int line, const std::string& text) {
  return "Error " + source + " " + std::to_string(line) + " : " + text + "\n";
}

std::vector<std::pair<int, std::string>> ErrorsOf(const std::string& debuggerOutput) {
  std::vector<std::pair<int, std::string>> errors;
  std::istringstream lines(debuggerOutput);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("Error ", 0) != 0) continue;
    const std::size_t colon = l.find(" : ");
    // For "Error /p/prog.brb 12 : text" the backward search finds the space before 12, so atoi
    // gives 12 even when the path holds spaces.
    const std::size_t space = l.rfind(' ', colon - 1);
    if (colon == std::string::npos || space == std::string::npos) continue;
    errors.emplace_back(std::atoi(l.c_str() + space + 1), l.substr(colon + 3));
  }
  return errors;
}

std::string Trace(const std::vector<std::string>& lines, int finished) {
  // The last digit of the finish marker is `finished`, e.g. 1 ends with "QUILL(0x8000,0x0001)".
  std::string s = "QUILL(0x0001,0x0000)\n";
  for (const std::string& l : lines) s += l;
  return s + "QUILL(0x8000,0x000" + std::to_string(finished) + ")\n";
}

std::string MapBytes(const std::vector<std::pair<std::int32_t, std::int32_t>>& records) {
  std::string bytes;
  // Four bytes, lowest first; -1 converts to 0xFFFFFFFF and gives FF FF FF FF.
  auto put = [&](std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  };
  // Each record takes 8 bytes: the BrisBASIC line, then the C line.
  for (auto [basic, c] : records) {
    put(basic);
    put(c);
  }
  return bytes;
}

std::string Compiled::sourceUpper() const { return scratch.Path("prog.brb"); }

void Compile(Compiled& c, const std::string& source, const std::vector<std::string>& env) {
  c.scratch.Write("prog.brb", source);
  c.run = c.scratch.Run("/BAS=" + c.scratch.Path("prog.brb"), env);
}

std::string ErrorTrace(const Compiled& c, const std::vector<std::pair<int, std::string>>& errors) {
  std::vector<std::string> lines;
  for (const auto& [line, text] : errors) lines.push_back(ErrorLine(c.sourceUpper(), line, text));
  // An empty error list finishes with 0, any error with 1.
  return Trace(lines, errors.empty() ? 0 : 1);
}

}  // namespace brisbc_test

namespace brisbc_test {

namespace {
// Runs the host C compiler in `s` over prog.c with `options`; its diagnostics,
// empty when it succeeded ("exit N" when it failed without a message).
std::string HostCompile(const Scratch& s, const std::string& options) {
  // The shell enters the scratch folder so prog.c and .out are relative; timeout caps the compile
  // at 20 seconds.
  const std::string cmd = "cd " + Quote(s.Dir()) + " && timeout 20 " + Quote(BRISBC_HOST_CC) + " " +
                          options + " -I " + Quote(BRISBC_TARGET_INCLUDE) + " prog.c >.out 2>&1";
  const int status = std::system(cmd.c_str());
  // A run ended by a signal counts as -1, which is nonzero, so its diagnostics are returned.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::string diagnostics = s.Read(".out");
  if (code != 0 && diagnostics.empty()) diagnostics = "exit " + std::to_string(code);
  return code == 0 ? std::string() : diagnostics;
}
}  // namespace

std::string CSyntaxErrors(const std::string& declarations, const std::string& cText) {
  Scratch s;
  // The stub header comes first, then the declarations, so cText is checked against both; the
  // fresh Scratch is deleted when s leaves scope.
  s.Write("prog.c", "#include \"" + std::string(BRISBC_RUNTIME_STUB) + "\"\n" + declarations + "\n" + cText);
  // -fsyntax-only stops after checking, and -Wno-main silences warnings about main's form.
  return HostCompile(s, std::string("-x c -fsyntax-only -Wno-main ") + hostrun::kStrictOptions);
}

}  // namespace brisbc_test
