#include "platform/replaced_files_at_end.h"

#include <unistd.h>

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "replaced_files.h"

namespace plat {
namespace {

// The threads that end the replaced files, each the process's last reference
// to one; joined at LetReplacedFilesGo, and at the latest as the program ends.
class Enders {
 public:
  ~Enders() { Join(); }
  void Start(int fd) {
    std::lock_guard lock(mutex_);
    threads_.reserve(threads_.size() + 1);
    threads_.emplace_back([fd] { ::close(fd); });
  }
  void Join() {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex_);
      running.swap(threads_);
    }
    for (std::thread& thread : running) thread.join();
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

Enders& TheEnders() {
  static Enders enders;
  return enders;
}

}  // namespace

void LetReplacedFilesGo() { TheEnders().Join(); }

}  // namespace plat

extern "C" bool BrisKeepReplacedFile(int fd) {
  // Where no thread (or no room to note one) can be had, the save lets the file go itself.
  try {
    plat::TheEnders().Start(fd);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
