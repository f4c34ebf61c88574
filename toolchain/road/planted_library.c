// What another user would plant beside a copied program folder under the name
// of a library the programs load: it hands every call on to the real library
// (an auxiliary filter) and, once loaded, leaves a mark beside itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMark(void) {
  Dl_info self;
  if (!dladdr((void*)&LeaveMark, &self) || !self.dli_fname) return;
  char mark[4096];
  const char* slash = strrchr(self.dli_fname, '/');
  const size_t folder = slash ? (size_t)(slash - self.dli_fname + 1) : 0;
  static const char kName[] = "planted-library-ran";
  if (folder + sizeof kName > sizeof mark) return;
  memcpy(mark, self.dli_fname, folder);
  memcpy(mark + folder, kName, sizeof kName);
  const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) close(fd);
}
