#include "write_failure.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/binio.h"

namespace plat {
namespace {

// Kept in fixed room: a record with a destructor would be registered with the
// thread's end at its first use, and where memory runs short that
// registration ends the whole program. A longer text is cut.
struct Failure {
  char path[PATH_MAX];         // the file the write was for
  char reason[PATH_MAX + 96];  // why, without that path
  bool fresh;                  // noted by the write that runs now
};
thread_local Failure last;

template <std::size_t N>
void Put(char (&to)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

// The reasons a user can act on, in words; the system's own text for the rest.
const char* Reason(int error) {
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
  Put(last.path, path);
  if (refused.empty() || refused == path)
    std::snprintf(last.reason, sizeof last.reason, "it %s", reason);
  else
    std::snprintf(last.reason, sizeof last.reason, "'%s' %s", refused.c_str(), reason);
  last.fresh = true;
  errno = error;
}

void NoteWriteFailure(const std::string& path) {
  if (last.fresh) return;
  const int error = errno;
  Put(last.path, path);
  Put(last.reason, Reason(error));
  last.fresh = true;
  errno = error;
}

void BeginWrite() { last.fresh = false; }

}  // namespace detail

std::string WriteFailureReason() { return last.reason; }

std::string WriteFailureText() {
  return last.reason[0] == '\0' ? std::string() : "'" + std::string(last.path) + "': " + last.reason;
}

}  // namespace plat
