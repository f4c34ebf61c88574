// A file's modification time and attribute byte, as kept for the changed-file check.
#pragma once
#include <QString>
#include <cstdint>

namespace editor {

// Attribute byte: the read-only bit (no write permission for the owner).
constexpr std::uint8_t kReadOnlyAttribute = 0x01;

struct FileStatus {
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::uint8_t attribute = 0;
};

// Reads the status of a file that opens for reading; false when it does not.
bool ReadFileStatus(const QString& path, FileStatus& status);
bool IsReadOnlyFile(const QString& path);
// Gives the owner write permission; false when that fails, `why` then saying why.
// Another user's file is refused before anything is changed.
bool RemoveReadOnly(const QString& path, QString* why = nullptr);
// The message of a save that failed while writing; the file was replaced
// whole or not at all. `why` is the file writer's reason (plat::WriteFailureReason).
QString WriteFailedText(const QString& path, const QString& why = QString());

}  // namespace editor
