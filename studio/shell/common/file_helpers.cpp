/*
 * Path splitting and small file tests for paths the IDE passes as QString. The splitters scan for
 * either '/' or '\\' through IsSeparator and LastSeparator. The tests turn each path into a
 * std::string with Native and call stat, faccessat, open or unlink directly, answering false, 0 or
 * an empty string when the call fails.
 */
#include "common/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


#include "platform/paths.h"

namespace studio {
namespace {

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Index of the last '/' or '\\', or -1 when there is none, so a caller can add 1 and get a cut at
// 0.
qsizetype LastSeparator(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (IsSeparator(path[i])) return i;
  return -1;
}

// QString::toStdString converts to UTF-8, and those are the bytes every system call below
// receives.
std::string Native(const QString& path) { return path.toStdString(); }

}  // namespace

QString GetProgramFolder() { return QString::fromStdString(plat::ProgramFolder()); }

bool GetPathComponent(int n, const QString& path, QString& out) {
  qsizetype start = 0;
  // Skips n separators: for "a/b/c" with n = 1 the scan stops at index 1, so start = 2 and the
  // component is "b"; n = 0 skips the loop and takes "a".
  for (int found = 0; found < n; ++found) {
    qsizetype i = start;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    // Running off the end before the n-th separator means there are too few, and `out` is left as
    // it was.
    if (i >= path.size()) return false;
    start = i + 1;
  }
  qsizetype end = start;
  while (end < path.size() && !IsSeparator(path[end])) ++end;
  out = path.mid(start, end - start);
  return true;
}

void SplitPath(const QString& path, QString& folder, QString& name) {
  if (path.isEmpty()) return;
  // With no separator the cut is 0, so folder becomes empty and name is the whole path.
  const qsizetype cut = LastSeparator(path) + 1;
  folder = path.left(cut);
  name = path.mid(cut);
}

void SplitPathParts(const QString& path, QString& drive, QString& folder, QString& title,
                    QString& extension) {
  drive.clear();
  const qsizetype cut = LastSeparator(path) + 1;
  folder = path.left(cut);
  const QString name = path.mid(cut);
  // Only the last dot of the name counts: "a.b.c" gives title "a.b" and extension ".c", and ".rc"
  // gives an empty title.
  const qsizetype dot = name.lastIndexOf(u'.');
  title = dot < 0 ? name : name.left(dot);
  extension = dot < 0 ? QString() : name.mid(dot);
}

bool FileExists(const QString& path) {
  // Asked, not opened: opening a named pipe or a device could block the window.
  const std::string native = Native(path);
  // AT_EACCESS checks read access with the effective ids, not the real ones.
  return plat::FileExists(native) && ::faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) == 0;
}

QString WhyNotAReadableFile(const QString& path) {
  const std::string native = Native(path);
  struct stat st {};
  int error = 0;
  // The checks run in order. A missing path reports stat's error, a folder reports EISDIR, and
  // only after that is permission asked. An empty result means none of them failed.
  if (::stat(native.c_str(), &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (::faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) != 0) error = errno;
  return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

bool IsSpecialFile(const QString& path) {
  struct stat st {};
  return ::stat(Native(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool FileExistsEx(const QString& path) { return FileExists(path); }

bool IsReadOnlyFile(const QString& path) { return plat::IsReadOnlyForUser(Native(path)); }

std::int64_t GetFileSize64(const QString& path) {
  // Never blocks: a named pipe or device opens without waiting and counts 0.
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st {};
  // fstat on the descriptor sizes the very file that was opened. Anything that is not a regular
  // file counts as 0.
  const std::int64_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
  ::close(fd);
  return size;
}

bool CanWriteFolder(const QString& folder) {
  // Asked of the system, not probed with a file: names others planted in the folder cannot answer for it.
  const std::string path = Native(folder);
  struct stat st {};
  // Creating an entry in a folder needs both write and search (X_OK) permission on it.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool DeleteFileQuiet(const QString& path) { return ::unlink(Native(path).c_str()) == 0; }

}  // namespace studio
