#include "file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace editor {

static bool Stat(const QString& path, struct stat& st) {
  return ::stat(path.toLocal8Bit().constData(), &st) == 0;
}

bool ReadFileStatus(const QString& path, FileStatus& status) {
  const QByteArray native = path.toLocal8Bit();
  // O_NONBLOCK: a file replaced by a named pipe must not stop the window.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (ok) {
    status.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    status.attribute = plat::IsReadOnlyForUser(native.toStdString()) ? kReadOnlyAttribute : 0;
  }
  return true;
}

bool IsReadOnlyFile(const QString& path) { return plat::IsReadOnlyForUser(path.toLocal8Bit().toStdString()); }

QString WriteFailedText(const QString& path, const QString& why) {
  const QString reason = why.isEmpty() ? QString() : why + QLatin1Char('\n');
  return QStringLiteral("An error occurred while writing %1.\n%2The file was left as it was.").arg(path, reason);
}

bool RemoveReadOnly(const QString& path, QString* why) {
  struct stat st {};
  const bool found = Stat(path, st);
  // Another user's file stays theirs: our saves never replace it, so its mode
  // is left alone (root could change it, and the save would still be refused).
  if (found && st.st_uid != ::geteuid()) {
    if (why) *why = QStringLiteral("it belongs to another user");
    return false;
  }
  if (found && ::chmod(path.toLocal8Bit().constData(), (st.st_mode & 07777) | S_IWUSR) == 0) return true;
  if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

}  // namespace editor
