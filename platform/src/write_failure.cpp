#include "write_failure.h"

#include <cerrno>
#include <cstring>

#include "platform/binio.h"

namespace plat {
namespace {

struct Failure {
  std::string path;    // the file the write was for
  std::string reason;  // why, without that path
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

void RefuseWrite(const std::string& path, const char* reason, int error, const std::string& refused) {
  last.path = path;
  last.reason = (refused.empty() || refused == path ? std::string("it") : "'" + refused + "'") + " " + reason;
  last.fresh = true;
  errno = error;
}

void NoteWriteFailure(const std::string& path) {
  if (last.fresh) return;
  const int error = errno;
  last.path = path;
  last.reason = Reason(error);
  last.fresh = true;
  errno = error;
}

void BeginWrite() { last.fresh = false; }

}  // namespace detail

std::string WriteFailureReason() { return last.reason; }

std::string WriteFailureText() { return last.reason.empty() ? std::string() : "'" + last.path + "': " + last.reason; }

}  // namespace plat
