// Test probe for child processes. Writes what it was given to the descriptor
// named by PROBE_FD (argc, argv[1], working folder, whether standard input is
// /dev/null, PROBE_VALUE), then acts on PROBE_ACT: "exit:N" ends with N,
// "block" waits until killed, "spawn" starts a probe of its own that holds the
// descriptor without writing to it (so only this probe's report arrives),
// reports its pid and waits; "hold" writes nothing and waits until killed.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

bool StdinIsDevNull() {
  struct stat in, null;
  return fstat(0, &in) == 0 && stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev &&
         S_ISCHR(in.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  const char* held = std::getenv("PROBE_ACT");
  if (held && std::strcmp(held, "hold") == 0) {
    for (;;) pause();
  }
  const char* fdText = std::getenv("PROBE_FD");
  const int out = fdText ? std::atoi(fdText) : 2;
  char cwd[PATH_MAX] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  const char* value = std::getenv("PROBE_VALUE");
  std::string report = "argc=" + std::to_string(argc) + "\nargv1=" + (argc > 1 ? argv[1] : "") +
                       "\ncwd=" + cwd + "\nstdin_null=" + (StdinIsDevNull() ? "1" : "0") +
                       "\nvalue=" + (value ? value : "") + "\n";
  const std::string act = std::getenv("PROBE_ACT") ? std::getenv("PROBE_ACT") : "";
  if (act == "spawn") {
    setenv("PROBE_ACT", "hold", 1);
    pid_t pid;
    char* args[] = {argv[0], nullptr};
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, args, environ) != 0) return 9;
    report += "grandchild=" + std::to_string(pid) + "\n";
  }
  report += "end\n";
  if (write(out, report.data(), report.size()) < 0) return 8;
  if (act == "block" || act == "spawn") {
    for (;;) pause();
  }
  if (act.rfind("exit:", 0) == 0) return std::atoi(act.c_str() + 5);
  return 0;
}
