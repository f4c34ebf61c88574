#include "file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {

static bool Stat(const QString& path, struct stat& st) {
  return ::stat(path.toLocal8Bit().constData(), &st) == 0;
}

bool ReadFileStatus(const QString& path, FileStatus& status) {
  const QByteArray native = path.toLocal8Bit();
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (ok) {
    status.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    status.attribute = (st.st_mode & S_IWUSR) ? 0 : kReadOnlyAttribute;
  }
  return true;
}

bool IsReadOnlyFile(const QString& path) {
  struct stat st {};
  return Stat(path, st) && !(st.st_mode & S_IWUSR);
}

bool RemoveReadOnly(const QString& path) {
  struct stat st {};
  if (!Stat(path, st)) return false;
  return ::chmod(path.toLocal8Bit().constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace editor
