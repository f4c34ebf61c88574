#include "sibling_notes.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "name_digest.h"
#include "platform/private_folder.h"
#include "record_folder.h"

namespace plat::detail {
namespace {

// The whole path of `name` in the folder open as `folder`, as it is mounted
// now: a disk mounted again at its place finds its notes.
std::optional<std::string> PathIn(int folder, const std::string& name) {
  char target[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t got = ::readlink(self.c_str(), target, sizeof target);
  if (got <= 0 || got >= static_cast<ssize_t>(sizeof target) || target[0] != '/') return std::nullopt;
  std::string path(target, static_cast<std::size_t>(got));
  if (path.back() != '/') path += '/';
  return path + name;
}

// The note on `path`: a link, in a folder only this user can write, whose
// text is the path. Its name comes from the path; the text settles it.
std::optional<std::string> NoteOn(const std::string& path, bool make) {
  const auto records = RecordFolder(make);
  if (!records) return std::nullopt;
  const std::string folder = *records + "/siblings";
  if (make && !EnsurePrivateFolder(folder)) return std::nullopt;
  char name[24];
  std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(NameDigest(path)));
  return folder + name;
}

bool Names(const std::string& note, const std::string& path) {
  std::string text(path.size() + 1, '\0');
  const ssize_t got = ::readlink(note.c_str(), text.data(), text.size());
  return got == static_cast<ssize_t>(path.size()) && text.compare(0, path.size(), path) == 0;
}

}  // namespace

bool NoteSibling(int folder, const std::string& name, bool* made) {
  const auto path = PathIn(folder, name);
  const auto note = path ? NoteOn(*path, true) : std::nullopt;
  const bool fresh = note && ::symlink(path->c_str(), note->c_str()) == 0;
  if (made) *made = fresh;
  return fresh || (note && Names(*note, *path));
}

bool NotedSibling(int folder, const std::string& name) {
  const auto path = PathIn(folder, name);
  const auto note = path ? NoteOn(*path, false) : std::nullopt;
  return note && Names(*note, *path);
}

void ForgetSibling(int folder, const std::string& name) {
  const auto path = PathIn(folder, name);
  const auto note = path ? NoteOn(*path, false) : std::nullopt;
  if (note && Names(*note, *path)) ::unlink(note->c_str());
}

}  // namespace plat::detail
