// Test helper: loads a copy of the library and runs the steps it is given,
// writing what it reads to standard error.
//   spindle_probe <library> get | set:<mode> | connect:<port> | kill ...
#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/process.h"
#include "spindle/exports.h"

int main(int argc, char** argv) {
  const std::string text = plat::CommandText(argc, argv);
  std::size_t pos = text.find(' ');
  void* library = ::dlopen(text.substr(0, pos).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return 2;
  auto setMode = reinterpret_cast<decltype(&SetExecMode)>(::dlsym(library, "SetExecMode"));
  auto getMode = reinterpret_cast<decltype(&GetExecMode)>(::dlsym(library, "GetExecMode"));
  auto connect = reinterpret_cast<decltype(&xconnect)>(::dlsym(library, "xconnect"));
  auto port = reinterpret_cast<decltype(&getport)>(::dlsym(library, "getport"));
  while (pos != std::string::npos) {
    const std::size_t next = text.find(' ', pos + 1);
    const std::string step = text.substr(pos + 1, next == std::string::npos ? next : next - pos - 1);
    pos = next;
    if (step == "get") {
      std::fprintf(stderr, "mode=%s port=%d\n", getMode(), port());
    } else if (step.rfind("set:", 0) == 0) {
      setMode(step.substr(4).c_str());
    } else if (step.rfind("connect:", 0) == 0) {
      connect(std::stoi(step.substr(8)));
    } else if (step == "kill") {
      std::fflush(stderr);
      std::raise(SIGKILL);
    }
  }
  ::dlclose(library);
  return 0;
}
