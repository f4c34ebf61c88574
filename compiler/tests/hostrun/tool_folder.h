// Files, folders and tool runs of the host run and the strict compile.
#pragma once
#include <filesystem>
#include <string>

namespace hostrun {

// A fresh folder under the temporary folder, removed with its contents.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// `s` quoted for the shell.
std::string Quote(const std::string& s);
std::string FileText(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Runs a shell command in `dir`, its standard output and error into `out`; its exit code.
int Shell(const std::filesystem::path& dir, const std::string& command, std::string& out);


}  // namespace hostrun
