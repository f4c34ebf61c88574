/*
 * Keeps the program folder, which tests may replace, and the path and text routines built on it.
 * ProgramFolderPath reads ProgramFolder at each call, so setting a folder changes every later
 * result.
 */
#include "common/motion_paths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/paths.h"

namespace motion {
namespace {

// Every read and write of the override holds this lock.
std::mutex gFolderLock;
QString& FolderOverride() {
  static QString folder;
  return folder;
}

qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

QString ProgramFolder() {
  {
    std::lock_guard<std::mutex> lock(gFolderLock);
    // A copy is returned while the lock is held. An empty override falls back to the platform's
    // folder.
    if (!FolderOverride().isEmpty()) return FolderOverride();
  }
  return QString::fromStdString(plat::ProgramFolder());
}

void SetProgramFolder(const QString& folder) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  // An empty folder clears the override. Any other folder is stored with a trailing slash.
  FolderOverride() = folder.isEmpty() ? QString() : QString::fromStdString(plat::WithTrailingSlash(folder.toStdString()));
}

QString ProgramFolderPath(const QString& relative) {
  const std::string folder = ProgramFolder().toStdString();
  if (relative.isEmpty()) return QString::fromStdString(folder);
  return QString::fromStdString(plat::ResolveFixedName(folder, relative.toStdString()));
}

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

std::optional<int> LeadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  const qsizetype digits = i;
  // The magnitude stops growing at 2^32, so a long run of digits cannot overflow. The clamp then
  // gives the nearer end of int: "  -99999999999" gives -2147483648.
  constexpr long long kBeyond = 1LL << 32;  // past either end of int, and no further
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    magnitude = std::min(magnitude * 10 + (text[i].unicode() - u'0'), kBeyond);
  // A sign or blanks with no digit after them also give nullopt.
  if (i == digits) return std::nullopt;
  return static_cast<int>(std::clamp<long long>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
}

QString SplitAtSeparator(QString& text, const QString& separator) {
  text = text.trimmed();
  // An empty separator counts as absent, so the whole trimmed text is returned.
  const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
  if (at < 0) {
    QString whole = text;
    text.clear();
    return whole;
  }
  QString head = text.left(at);
  while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
  // What follows the separator's first character stays behind.
  QString rest = text.mid(at + 1);
  qsizetype lead = 0;
  while (lead < rest.size() && rest[lead].isSpace()) ++lead;
  text = rest.mid(lead);
  return head;
}

QString ReplaceFileName(const QString& path, const QString& name) {
  const qsizetype at = LastSeparator(path);
  if (at < 0) return path + u'/' + name;
  return path.left(at + 1) + name;
}

QString ReplaceExtension(const QString& path, const QString& extension) {
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot in a folder name is not the file's extension.
  QString stem = (dot > LastSeparator(path)) ? path.left(dot) : path;
  if (!extension.isEmpty()) stem += u'.' + extension;
  return stem;
}

}  // namespace motion
