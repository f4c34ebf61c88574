// A user's compiler launcher as caching and distributing launchers are: the
// first job starts a server of this program in a session of its own, which
// outlives the job; every later job finds it at the same socket.
//   server_launcher SOCKET COMMAND [ARGUMENT...]
// Writes "server PID" (the server's) to descriptor 3, then runs COMMAND as its
// child and ends as it did. The server answers each connection with its pid
// and runs until killed; it keeps no descriptor of the job's open.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

namespace {

sockaddr_un Address(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  return address;
}

// The pid the server at `path` answers with; empty when none answers.
std::string AskServer(const char* path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path);
  std::string pid;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    char text[32];
    ssize_t got;
    while ((got = ::read(fd, text, sizeof text)) > 0) pid.append(text, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return pid;
}

[[noreturn]] void Serve(const char* path, int ready) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path);
  ::unlink(path);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0)
    ::_exit(1);
  // As a daemon: nothing of the job it was started from stays open here.
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 1024; ++fd)
    if (fd != listener && fd != ready && fd != null) ::close(fd);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  ::close(ready);  // listening: the launcher may ask
  const std::string pid = std::to_string(::getpid());
  for (;;) {
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    if (::write(peer, pid.data(), pid.size()) < 0) {
    }
    ::close(peer);
  }
}

// Starts the server: fork, a session of its own, fork again; returns once it listens.
void StartServer(const char* path) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  const pid_t first = ::fork();
  if (first == 0) {
    ::close(ready[0]);
    ::setsid();
    if (::fork() == 0) Serve(path, ready[1]);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::waitpid(first, nullptr, 0);
  char byte;
  while (::read(ready[0], &byte, 1) > 0) {
  }
  ::close(ready[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string pid = AskServer(argv[1]);
  if (pid.empty()) {
    StartServer(argv[1]);
    pid = AskServer(argv[1]);
  }
  const std::string told = "server " + pid + "\n";
  if (::write(3, told.data(), told.size()) < 0) return 3;
  const pid_t compiler = ::fork();
  if (compiler == 0) {
    ::execvp(argv[2], argv + 2);
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(compiler, &status, 0) != compiler) return 4;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
