#include "write_failure.h"

#include <cerrno>
#include <cstring>

#include "platform/binio.h"

namespace plat {
namespace {

struct Failure {
  std::string text;
  bool fresh = false;  // noted by the write that runs now
};
thread_local Failure last;

// The reasons a user can act on, in words; the system's own text for the rest.
std::string Reason(int error) {
  switch (error) {
    case ENAMETOOLONG: return "the name is too long";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    default: return std::strerror(error);
  }
}

}  // namespace

namespace detail {

void RefuseWrite(const std::string& path, const char* reason, int error) {
  last.text = "'" + path + "' " + reason;
  last.fresh = true;
  errno = error;
}

void NoteWriteFailure(const std::string& path) {
  if (last.fresh) return;
  const int error = errno;
  last.text = "'" + path + "': " + Reason(error);
  last.fresh = true;
  errno = error;
}

void BeginWrite() { last.fresh = false; }

}  // namespace detail

std::string WriteFailureText() { return last.text; }

}  // namespace plat
