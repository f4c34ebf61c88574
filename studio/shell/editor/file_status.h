// Which file a path names and what it holds: what a document keeps of its
// file to tell whether the file still holds the document's text.
#pragma once
#include <QByteArray>
#include <QString>
#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace editor {

// Attribute byte: the read-only bit (no write permission for the owner).
constexpr std::uint8_t kReadOnlyAttribute = 0x01;

// A file itself, whatever path names it: two paths name one file when their
// ids are equal (a link, a linked folder, a hard link).
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};
// The file at `path` (links followed); none when nothing is there.
std::optional<FileId> IdOfFile(const QString& path);
// Whether two paths name one existing file.
bool SameFile(const QString& a, const QString& b);
// Whether two paths name one file: by the file itself where `a` names one,
// else (nothing there yet) by the absolute path.
bool NameOneFile(const QString& a, const QString& b);

struct FileStatus {
  std::optional<FileId> id;  // none: no file opened at the path
  qint64 size = -1;
  // A digest of the bytes; empty for what is not read (beyond the source limit, no regular file).
  QByteArray digest;
  std::uint8_t attribute = 0;
};

// The status of `bytes` just read from or written to `path`.
FileStatus StatusOfBytes(const QString& path, const QByteArray& bytes);
// The status of the file at `path` now, its bytes read for the digest.
FileStatus StatusOfFile(const QString& path);
// Whether the file at `path` is still the one `status` was taken of and holds
// the same bytes; its bytes are read only when its id and size leave it open.
bool StillHolds(const QString& path, const FileStatus& status);

bool IsReadOnlyFile(const QString& path);
// Gives the owner write permission; false when that fails, `why` then saying why.
// Another user's file is refused before anything is changed.
bool RemoveReadOnly(const QString& path, QString* why = nullptr);
// The message of a save that failed while writing; the file was replaced
// whole or not at all. `why` is the file writer's reason (plat::WriteFailureReason).
QString WriteFailedText(const QString& path, const QString& why = QString());

}  // namespace editor
