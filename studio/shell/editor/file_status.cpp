#include "file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/paths.h"
#include "source_file_format.h"

namespace editor {
namespace {

bool Stat(const QString& path, struct stat& st) { return ::stat(QFile::encodeName(path).constData(), &st) == 0; }

// A 256-bit digest that is quick to compute: every return to the IDE takes
// one of each open file.
constexpr QCryptographicHash::Algorithm kDigest = QCryptographicHash::Blake2b_256;
// A file is read through a buffer of this size: its check costs its digest,
// never memory the size of the file.
constexpr std::size_t kReadChunkBytes = std::size_t{256} << 10;

QByteArray DigestOf(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, kDigest); }

std::uint8_t AttributeOf(const QString& path) {
  return plat::IsReadOnlyForUser(QFile::encodeName(path).toStdString()) ? kReadOnlyAttribute : 0;
}

// The file at `path` opened for reading, with its status but for the digest;
// -1 when it does not open. O_NONBLOCK: a file replaced by a named pipe must not stop the window.
int OpenWithStatus(const QString& path, FileStatus& status, bool& regular) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  status.id = FileId{st.st_dev, st.st_ino};
  status.size = st.st_size;
  status.attribute = AttributeOf(path);
  regular = S_ISREG(st.st_mode);
  return fd;
}

// The digest of what the open file holds; empty when it is no source to read.
QByteArray ReadDigest(int fd, qint64 size, bool regular) {
  if (!regular || size < 0 || static_cast<std::size_t>(size) > kMostSourceBytes) return {};
  QCryptographicHash digest(kDigest);
  const auto chunk = std::make_unique_for_overwrite<char[]>(kReadChunkBytes);
  qint64 got = 0;
  for (ssize_t n; (n = ::read(fd, chunk.get(), kReadChunkBytes)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    got += n;
    if (got > size) break;  // it grew: no need to read on
    digest.addData(QByteArrayView(chunk.get(), n));
  }
  if (got != size) return QByteArrayLiteral("changed while read");
  return digest.result();
}

}  // namespace

std::optional<FileId> IdOfFile(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || !Stat(path, st)) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool SameFile(const QString& a, const QString& b) {
  const std::optional<FileId> first = IdOfFile(a);
  return first && first == IdOfFile(b);
}

bool NameOneFile(const QString& a, const QString& b) {
  if (const std::optional<FileId> first = IdOfFile(a)) return first == IdOfFile(b);
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

FileStatus StatusOfBytes(const QString& path, const QByteArray& bytes) {
  FileStatus status;
  status.id = IdOfFile(path);
  status.size = bytes.size();
  status.digest = DigestOf(bytes);
  status.attribute = AttributeOf(path);
  return status;
}

FileStatus StatusOfFile(const QString& path) {
  FileStatus status;
  bool regular = false;
  const int fd = OpenWithStatus(path, status, regular);
  if (fd < 0) return status;
  status.digest = ReadDigest(fd, status.size, regular);
  ::close(fd);
  return status;
}

bool StillHolds(const QString& path, const FileStatus& known) {
  FileStatus now;
  bool regular = false;
  const int fd = OpenWithStatus(path, now, regular);
  if (fd < 0) return false;
  const bool same = now.id == known.id && now.size == known.size && ReadDigest(fd, now.size, regular) == known.digest;
  ::close(fd);
  return same;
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
