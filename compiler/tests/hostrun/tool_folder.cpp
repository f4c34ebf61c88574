/*
 * Provides a scratch folder tied to a Folder object's lifetime, shell quoting, whole-file reads
 * and writes, and a shell run whose combined output goes to a log file in its folder and is read
 * back.
 */
#include "tool_folder.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace hostrun {

namespace fs = std::filesystem;

Folder::Folder() {
  std::string templ = (fs::temp_directory_path() / "hostrun-XXXXXX").string();
  // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (mkdtemp(templ.data())) path_ = templ;
}

Folder::~Folder() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  // Each single quote closes the quoted run, adds an escaped quote and reopens it: a'b becomes
  // 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string FileText(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

int Shell(const fs::path& dir, const std::string& command, std::string& out) {
  const fs::path log = dir / ".log";
  const std::string line = "cd " + Quote(dir.string()) + " && " + command + " >" + Quote(log.string()) + " 2>&1";
  const int status = std::system(line.c_str());
  out = FileText(log);
  // A command ended by a signal gives -1, not an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace hostrun
