/*
 * Checks a C text with the host's C compiler, with every "#asm" block blanked first so that the
 * reported line numbers stay those of the text. CheckCSyntax builds the compiler's arguments:
 * GCC's own front end when FrontEndOf finds one, else the named compiler with "-x c". It adds the
 * target header when it can be read, and asks the check cache whether this text already passed.
 * Otherwise it writes the text to one scratch file and lets RunWithTimeout send the compiler's
 * messages into a second one. ReadDiagnostics then turns the messages that name the scratch copy
 * into CDiagnostics. Only a run that succeeds is remembered, and both scratch files are removed
 * once they exist, whatever the outcome.
 */
#include "host_check.h"

#include "check_cache.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/binio.h"
#include "platform/paths.h"
#include "platform/scratch_files.h"
#include "platform/temp_folder.h"
#include "platform/text.h"

extern char** environ;

namespace crucible {
namespace {

// More than any check's messages; what is beyond is not read.
constexpr std::size_t kMostDiagnosticBytes = std::size_t{16} << 20;

// Force-included ahead of the text whenever the include folder holds a readable copy, so the check
// knows the names those headers declare.
constexpr const char* kTargetHeader = "_Header16.H";

// True when the first non-blank text of the line begins with `word` in lower case; a blank line
// gives false. Only the line is lowered, so `word` must already be lower case, and it is a prefix
// test: "  #ASM" matches "#asm", and so would "#asmx".
bool StartsWithWord(const std::string& line, const char* word) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  const std::string rest = plat::ToLowerAscii(line.substr(i));
  return rest.rfind(word, 0) == 0;
}

// The C front end proper of a GCC named "<machine>-gcc-<version>" (as `cc` resolves to on Debian
// systems), started directly it spares the driver's own start and its second process; nothing
// for any other compiler, which is then run as it is.
std::optional<std::vector<std::string>> FrontEndOf(const std::string& compiler) {
  const std::optional<std::string> found = HostProgramPath(compiler);
  if (!found) return std::nullopt;
  char real[PATH_MAX];
  // Symbolic links are resolved, so a `cc` that links to, say, /usr/bin/x86_64-linux-gnu-gcc-12 is
  // judged by that final name.
  if (!realpath(found->c_str(), real)) return std::nullopt;
  const std::string_view resolved(real);
  const std::string_view name = resolved.substr(resolved.rfind('/') + 1);
  const std::size_t gcc = name.rfind("-gcc-");
  // A name that begins with "-gcc-" has no machine part, so it is refused.
  if (gcc == std::string_view::npos || gcc == 0) return std::nullopt;
  const std::string machine(name.substr(0, gcc));
  const std::string version(name.substr(gcc + 5));
  // For "x86_64-linux-gnu-gcc-12" the machine is "x86_64-linux-gnu" (two hyphens) and the version
  // is "12". A dotted version such as "12.2", or a machine with any other count of hyphens, gives
  // nothing.
  if (std::count(machine.begin(), machine.end(), '-') != 2 || version.empty() ||
      version.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::string frontEnd = "/usr/lib/gcc/" + machine + "/" + version + "/cc1";
  // The front end must exist and be executable; otherwise the driver is run as it is.
  if (access(frontEnd.c_str(), X_OK) != 0) return std::nullopt;
  return std::vector<std::string>{frontEnd, "-quiet", "-imultiarch", machine};
}

// Runs argv with standard error into `errPath`; the exit status, or nothing
// when it could not start or did not end in time (then it is ended).
std::optional<int> RunWithTimeout(const std::vector<std::string>& args, const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so the compiler never waits on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Standard output is opened on `errPath`, truncating it, and standard error is then joined to
  // it, so both streams land in one file.
  posix_spawn_file_actions_addopen(&actions, 1, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Plain ASCII messages whatever the user's language.
  std::vector<std::string> envText;
  // The parent's environment is copied except for LC_ALL, which is then forced to C. This keeps
  // the ": error: " markers that ReadDiagnostics looks for untranslated.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) envText.emplace_back(*e);
  envText.emplace_back("LC_ALL=C");
  std::vector<char*> envp;
  // envp points into the strings of envText, which must not change until the spawn is done.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  // Without a pidfd there is no time limit, and waitpid below waits for as long as the compiler
  // runs.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd >= 0) {
    pollfd p{pidFd, POLLIN, 0};
    // The pidfd becomes readable when the child ends. Zero means the time ran out and a negative
    // value means the poll failed, and both lead to a kill.
    const int ready = poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kHostCheckTimeout).count()));
    close(pidFd);
    if (ready <= 0) kill(pid, SIGKILL);
  }
  int status = 0;
  // waitpid also reaps a child that was killed. A killed child did not exit normally, so it gives
  // nothing rather than a status.
  if (waitpid(pid, &status, 0) != pid) return std::nullopt;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// "<file>:<line>:<column>: error: <text>" lines of the compiler's output.
std::vector<CDiagnostic> ReadDiagnostics(const std::string& output, const std::string& sourcePath) {
  std::vector<CDiagnostic> found;
  std::istringstream in(output);
  std::string line;
  const std::string head = sourcePath + ":";
  while (std::getline(in, line)) {
    // Only lines that name the scratch copy count, so messages about the included headers are
    // skipped.
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t marker = line.find(": error: ", head.size());
    // ": fatal error: " does not contain ": error: ", so it needs its own search; a plain error
    // wins when both occur.
    const std::size_t fatal = line.find(": fatal error: ", head.size());
    const std::size_t at = marker != std::string::npos ? marker : fatal;
    if (at == std::string::npos) continue;
    const int number = std::atoi(line.c_str() + head.size());
    // 9 and 15 are the lengths of ": error: " and ": fatal error: ".
    const std::string text = line.substr(at + (marker != std::string::npos ? 9 : 15));
    found.push_back({number, text});
  }
  return found;
}

}  // namespace

std::string WithoutAsmBlocks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inAsm = false;
  std::size_t start = 0;
  // Splits the text on '\n'. A final line feed ends the loop without an extra empty line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The "#asm" line itself, the lines inside and the "#endasm" line are all blanked, and a block
    // that is never closed blanks everything to the end.
    if (!inAsm && StartsWithWord(line, "#asm")) inAsm = true;
    if (inAsm) {
      if (StartsWithWord(line, "#endasm")) inAsm = false;
      // A blanked line keeps only its '\r', so "#asm\r\n\tORG 0000H\r\n#endasm\r\n" becomes
      // "\r\n\r\n\r\n" and the lines below keep their numbers.
      line = (!line.empty() && line.back() == '\r') ? "\r" : "";
    }
    out += line;
    // A line feed is added back only where one was, so a text without a final line feed stays that
    // way.
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

std::vector<CDiagnostic> CheckCSyntax(const std::string& text, const std::string& includeFolder) {
  // An empty BRIS_HOST_CC counts as unset.
  const char* configured = std::getenv("BRIS_HOST_CC");
  const std::string compiler = configured && *configured ? configured : "cc";
  const std::string checked = WithoutAsmBlocks(text);
  const std::optional<std::vector<std::string>> frontEnd = FrontEndOf(compiler);
  // "-x c" makes the driver read the scratch copy as C whatever its file name.
  std::vector<std::string> args = frontEnd ? *frontEnd : std::vector<std::string>{compiler, "-x", "c"};
  for (const char* option : {"-fsyntax-only", "-std=gnu99", "-w", "-I"}) args.emplace_back(option);
  args.push_back(includeFolder);
  const std::string header = plat::JoinPath(includeFolder, kTargetHeader);
  if (access(header.c_str(), R_OK) == 0) {
    args.push_back("-include");
    args.push_back(header);
  }
  // A text the same compiler took against the same headers is taken again without a run.
  const std::optional<std::string> cacheFile = HostCheckCacheFile();
  // The key is taken before the scratch file's path and "-o" are added, so names that change from
  // run to run never keep a cache hit from happening.
  const std::optional<std::string> key = cacheFile ? HostCheckKey(args, includeFolder, checked) : std::nullopt;
  if (key && HostCheckPassed(*cacheFile, *key)) return {};

  const auto temp = plat::TempFolder();
  const auto source = temp ? plat::CreateScratchFile(*temp, kSourceScratchPrefix) : std::nullopt;
  const auto output = temp ? plat::CreateScratchFile(*temp, kOutputScratchPrefix) : std::nullopt;
  // When only one of the two files could be made, that one is removed before the failure is
  // returned.
  if (!source || !output) {
    for (const auto& made : {source, output})
      if (made) plat::RemoveScratchFile(*made);
    return {{0, "cannot create the files of the syntax check"}};
  }
  std::vector<CDiagnostic> result;
  // A scratch file read once by the check and removed after it: no wait for the disk.
  if (!plat::WriteFileAtomic(*source, std::string_view(checked), plat::Flush::kNone)) {
    result.push_back({0, "cannot write the file of the syntax check"});
  } else {
    args.push_back(*source);
    // The front end alone writes no output file of its own choosing.
    if (frontEnd) {
      args.emplace_back("-o");
      args.emplace_back("/dev/null");
    }
    const std::optional<int> status = RunWithTimeout(args, *output);
    std::string diagnostics;
    // The output is read even when the run failed, up to kMostDiagnosticBytes.
    plat::ReadTextFile(*output, diagnostics, kMostDiagnosticBytes);
    if (!status) {
      result.push_back({0, "the C syntax check by '" + compiler + "' did not run"});
    } else if (*status != 0) {
      // The compiler names the file it was given, so the messages are matched against the scratch
      // path.
      result = ReadDiagnostics(diagnostics, *source);
      if (result.empty()) result.push_back({0, "the C syntax check by '" + compiler + "' failed"});
    } else if (key) {
      // Only a text that was taken is remembered, so a rejected text is checked again on every
      // run.
      RememberHostCheck(*cacheFile, *key);
    }
  }
  // Both files exist on every path that reaches this point.
  plat::RemoveScratchFile(*source);
  plat::RemoveScratchFile(*output);
  return result;
}

}  // namespace crucible
