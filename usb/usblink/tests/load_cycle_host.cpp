// Loads libusblink.so as an outside program would and, N times over: load,
// USB_Initial, USB_Close, unload. After every unload no thread of the library
// (libusb's event thread) may be left. Exit status 0 when all cycles passed.
//   usblink_load_cycle_host LIBRARY CYCLES
#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (const dirent* e = readdir(tasks))
    if (e->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: usblink_load_cycle_host LIBRARY CYCLES\n", stderr);
    return 2;
  }
  const int cycles = std::atoi(argv[2]);
  const int before = ThreadCount();
  for (int i = 0; i < cycles; ++i) {
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "cycle %d: %s\n", i, dlerror());
      return 1;
    }
    auto initial = reinterpret_cast<int (*)()>(dlsym(lib, "USB_Initial"));
    auto close = reinterpret_cast<void (*)()>(dlsym(lib, "USB_Close"));
    if (!initial || !close || initial() != 1) {
      std::fprintf(stderr, "cycle %d: USB_Initial failed\n", i);
      return 1;
    }
    close();
    dlclose(lib);
    if (const int after = ThreadCount(); after != before) {
      std::fprintf(stderr, "cycle %d: %d threads before, %d after the unload\n", i, before, after);
      return 1;
    }
  }
  std::printf("%d cycles\n", cycles);
  return 0;
}
